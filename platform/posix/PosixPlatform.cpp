#include "CurlHttpClient.h"
#include "PosixClock.h"
#include "PosixFiles.h"
#include "PosixFolders.h"
#include "PosixProfileFile.h"
#include "PosixTimeOfDayText.h"
#include "PugiXmlDocument.h"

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
