#pragma once
// The maker's texts shown in the pop-up's link line and in the about box.

namespace pelivar {

inline constexpr const char* MakerName = "Dunmarel";
// The maker's web page: the pop-up's link and the about box's link open it.
inline constexpr const char* MakerAddress = "https://dunmarel.example/pelivar";

inline constexpr const char* ProductNameText = "Pelivar";
// The build's version (the project's, in CMakeLists.txt), as the packages and the version record say.
inline constexpr const char* VersionText = "Version " PELIVAR_VERSION;
inline constexpr const char* CopyrightText = "Copyright (c) 2026 Dunmarel";
inline constexpr const char* LinkText = "Visit dunmarel.example/pelivar";

}  // namespace pelivar
