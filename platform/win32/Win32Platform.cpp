/*
 * Fills a Platform with a newly made Windows object for each of the clock, folders, files,
 * profile, XML, HTTP and time-text slots, then returns it by value, so the caller decides how long
 * these services live.
 */
#include "platform/win32/MsXmlDocument.h"
#include "platform/win32/Win32Clock.h"
#include "platform/win32/Win32Files.h"
#include "platform/win32/Win32Folders.h"
#include "platform/win32/Win32ProfileFile.h"
#include "platform/win32/Win32TimeOfDayText.h"
#include "platform/win32/WinHttpClient.h"

namespace pelivar {

Platform MakePlatform()
{
    Platform platform;
    platform.clock = std::make_unique<Win32Clock>();
    platform.folders = std::make_unique<Win32Folders>();
    platform.files = std::make_unique<Win32Files>();
    platform.profile = std::make_unique<Win32ProfileFile>();
    platform.xml = std::make_unique<MsXmlDocument>();
    platform.http = std::make_unique<WinHttpClient>();
    platform.timeText = std::make_unique<Win32TimeOfDayText>();
    return platform;
}

}  // namespace pelivar
