# The Win32 back end of ui/toolkit, and the program's resources (icon, version record, the
# common-controls manifest). Included by CMakeLists.txt when the tray
# program is built.
add_library(pelivar_toolkit STATIC
    Win32Toolkit.cpp
    Win32AppWindow.cpp
    Win32PopupForm.cpp
    Win32Label.cpp
    Win32Timer.cpp
    Win32TrayIcon.cpp
    Win32Balloon.cpp
    Win32WorkerThreads.cpp
    Win32PopupMenu.cpp
    Win32ControlMeasure.cpp
    Win32DrawnWindow.cpp
    Win32FormWindow.cpp
    Win32FormControls.cpp
    Win32FormLabel.cpp
    Win32LaterStarts.cpp
    Win32Font.cpp
    Win32WindowText.cpp
    Win32Accessible.cpp)
target_compile_definitions(pelivar_toolkit PUBLIC WINVER=0x0601 _WIN32_WINNT=0x0601 _WIN32_IE=0x0800 NOMINMAX)
target_link_libraries(pelivar_toolkit PUBLIC pelivar_toolkit_contract comctl32 comdlg32 shell32 gdi32 user32 winmm oleacc)
# The engine's plain rules (a time of day to the second) are the back end's too.
target_link_libraries(pelivar_toolkit PRIVATE pelivar_engine)

# The icon: the same drawing as on Linux, rendered at the sizes the shell asks for.
find_program(PELIVAR_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(PELIVAR_ICOTOOL icotool REQUIRED)
set(icon_folder ${CMAKE_CURRENT_BINARY_DIR}/icon)
set(icon ${icon_folder}/pelivar.ico)
set(svg ${CMAKE_SOURCE_DIR}/resources/pelivar.svg)
set(icon_images)
set(render_commands)
# 16 and 32 for the tray and the windows, 24 and 48 for the shell's other views. Each kept
# as PNG in the .ico (Windows Vista and later read it): half the size of bitmaps.
foreach(size 16 24 32 48)
    list(APPEND icon_images --raw=${icon_folder}/pelivar-${size}.png)
    list(APPEND render_commands
        COMMAND ${PELIVAR_RSVG_CONVERT} -w ${size} -h ${size} -o ${icon_folder}/pelivar-${size}.png ${svg})
endforeach()
add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_folder}
    ${render_commands}
    COMMAND ${PELIVAR_ICOTOOL} --create --output=${icon} ${icon_images}
    DEPENDS ${svg}
    COMMENT "Rendering the Windows icon"
    VERBATIM)

# The version record takes its numbers from the project's version.
set(version_header ${CMAKE_CURRENT_BINARY_DIR}/version/PelivarVersion.h)
configure_file(${CMAKE_SOURCE_DIR}/resources/PelivarVersion.h.in ${version_header} @ONLY)

# Compiled here, linked into every program that links the toolkit (an archive would drop
# them: nothing refers to the resources by name).
set(rc ${CMAKE_SOURCE_DIR}/resources/Pelivar.rc)
add_library(pelivar_resources OBJECT ${rc})
target_include_directories(pelivar_resources PRIVATE ${icon_folder} ${CMAKE_CURRENT_BINARY_DIR}/version
    ${CMAKE_SOURCE_DIR}/resources)
set_source_files_properties(${rc} PROPERTIES
    OBJECT_DEPENDS "${icon};${version_header};${CMAKE_SOURCE_DIR}/resources/Pelivar.manifest")
target_sources(pelivar_toolkit INTERFACE $<TARGET_OBJECTS:pelivar_resources>)
add_dependencies(pelivar_toolkit pelivar_resources)
