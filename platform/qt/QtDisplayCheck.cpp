#include "platform/qt/QtDisplayCheck.h"

#include <dlfcn.h>

#include <cstdlib>

namespace pelivar {

namespace {

bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

// Qt aborts when its X11 plug-in cannot connect; a trial connection lets the program say
// so plainly instead. libxcb is loaded at run time because Qt's plug-in brings it anyway.
bool DisplayAnswers()
{
    void* xcb = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
    if (!xcb)
        return true;  // leave the verdict to Qt
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using Disconnect = void (*)(void*);
    auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
    auto hasError = reinterpret_cast<HasError>(dlsym(xcb, "xcb_connection_has_error"));
    auto disconnect = reinterpret_cast<Disconnect>(dlsym(xcb, "xcb_disconnect"));
    bool answers = true;
    if (connect && hasError && disconnect) {
        void* connection = connect(nullptr, nullptr);
        answers = hasError(connection) == 0;
        disconnect(connection);
    }
    dlclose(xcb);
    return answers;
}

}  // namespace

std::optional<std::string> PrepareDisplay()
{
    if (!IsSet("QT_QPA_PLATFORM") && IsSet("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    // A plug-in the user chose other than X11 (offscreen, wayland, ...) is the user's call.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform && std::string(platform).rfind("xcb", 0) != 0)
        return std::nullopt;
    if (!IsSet("DISPLAY"))
        return "no graphical display (DISPLAY is not set); start the program inside a desktop session, "
               "or use pelivar-rates to see the rates in a terminal";
    if (!DisplayAnswers())
        return "cannot connect to the graphical display \"" + std::string(std::getenv("DISPLAY")) + "\"";
    return std::nullopt;
}

}  // namespace pelivar
