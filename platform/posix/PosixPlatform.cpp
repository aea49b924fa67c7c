/*
 * Fills a Platform with the implementations for this system and hands it to the caller, which then
 * owns them through it. They are constructed without arguments, so none depends on another and the
 * order of the assignments is free.
 */
#include "platform/posix/CurlHttpClient.h"
#include "platform/posix/PosixClock.h"
#include "platform/posix/PosixFiles.h"
#include "platform/posix/PosixFolders.h"
#include "platform/posix/PosixProfileFile.h"
#include "platform/posix/PosixTimeOfDayText.h"
#include "platform/posix/PugiXmlDocument.h"

namespace pelivar {

Platform MakePlatform()
{
    Platform platform;
    platform.clock = std::make_unique<PosixClock>();
    platform.folders = std::make_unique<PosixFolders>();
    platform.files = std::make_unique<PosixFiles>();
    platform.profile = std::make_unique<PosixProfileFile>();
    platform.xml = std::make_unique<PugiXmlDocument>();
    platform.http = std::make_unique<CurlHttpClient>();
    platform.timeText = std::make_unique<PosixTimeOfDayText>();
    return platform;
}

}  // namespace pelivar
