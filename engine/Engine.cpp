#include "engine/Engine.h"

#include "engine/RatesUrl.h"

namespace pelivar {

const char* const NoDataText = "Nu sunt date disponibile";
const char* const FallbackDate = "2008-01-01";

RatesEngine::RatesEngine(Platform& platform) : RefreshTime(platform.clock->Now()), Url(RatesUrl), m_platform(platform)
{
}

std::string RatesEngine::GetAppDataFolder() const
{
    // Asked afresh every time: nothing caches it.
    return m_platform.folders->AppDataFolder();
}

std::string RatesEngine::ProgramFolder() const
{
    const std::string folder = GetAppDataFolder();
    return folder.empty() ? folder : folder + m_platform.folders->PathSeparator() + "Pelivar";
}

std::string RatesEngine::SettingsPath() const
{
    const std::string folder = ProgramFolder();
    return folder.empty() ? folder : folder + m_platform.folders->PathSeparator() + "exval.ini";
}

std::string RatesEngine::ProgramFolderProblem() const
{
    return m_platform.folders->AppDataProblem();
}

bool RatesEngine::PrepareProgramFolder() const
{
    // Without an installer nobody else creates it, and without it nothing can be saved.
    const std::string folder = ProgramFolder();
    return !folder.empty() && m_platform.folders->CreateFolder(folder);
}

}  // namespace pelivar
