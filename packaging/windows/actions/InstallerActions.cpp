// The installer's own actions (a DLL in the package's Binary table): an install, upgrade or
// removal first ends the tray program it would replace or remove, so that no file of it stays in
// use (the old Pelivar.exe kept beside the new files until a restart of the computer), and an
// install or upgrade that ended the installing user's program starts the new one afterwards.
#include <windows.h>
#include <msi.h>
#include <msiquery.h>

#include <string>

#include "packaging/windows/actions/RunningProgram.h"

namespace {

// Set by EndRunningPelivar when the installing user's program was ended; read by the condition
// of StartPelivar (Pelivar.wxs). Mixed case: a private property, not settable from the command line.
const wchar_t* const WasRunningProperty = L"PelivarWasRunning";
// Long enough for an Exit that cancels a fetch under way; the program ends within about a second.
constexpr DWORD Patience = 15000;

std::wstring Property(MSIHANDLE install, const wchar_t* name)
{
    DWORD length = 0;
    wchar_t empty[1] = L"";
    if (MsiGetPropertyW(install, name, empty, &length) != ERROR_MORE_DATA)
        return {};
    std::wstring value(length + 1, L'\0');
    length = static_cast<DWORD>(value.size());
    if (MsiGetPropertyW(install, name, value.data(), &length) != ERROR_SUCCESS)
        return {};
    value.resize(length);
    return value;
}

// A line in the installer's log (msiexec /l*v).
void Log(MSIHANDLE install, const std::wstring& text)
{
    MSIHANDLE record = MsiCreateRecord(0);
    MsiRecordSetStringW(record, 0, text.c_str());
    MsiProcessMessage(install, INSTALLMESSAGE_INFO, record);
    MsiCloseHandle(record);
}

std::wstring InstalledProgram(MSIHANDLE install, std::wstring* folder = nullptr)
{
    std::wstring installDir = Property(install, L"INSTALLDIR");
    if (!installDir.empty() && installDir.back() != L'\\')
        installDir += L'\\';
    if (folder)
        *folder = installDir;
    return installDir.empty() ? std::wstring() : installDir + L"Pelivar.exe";
}

}  // namespace

// Exported by their plain names (--kill-at), as the package's CustomAction table names them. Both
// return success whatever happens: a program that cannot be ended or started leaves the
// installer to its own handling of files in use, never a failed install.
extern "C" __declspec(dllexport) UINT __stdcall EndRunningPelivar(MSIHANDLE install)
{
    const std::wstring program = InstalledProgram(install);
    if (program.empty())
        return ERROR_SUCCESS;
    pelivar::RunningCopies copies = pelivar::FindRunningCopies(program);
    if (copies.processes.empty())
        return ERROR_SUCCESS;
    const std::size_t count = copies.processes.size();
    const bool restart = copies.ownedByThisUser;
    const int terminated = pelivar::EndRunningCopies(copies, Patience);
    Log(install, L"Pelivar: ended " + std::to_wstring(count) + L" running " + program + L" (" +
                     std::to_wstring(terminated) + L" did not answer and were terminated)");
    if (restart)
        MsiSetPropertyW(install, WasRunningProperty, L"1");
    return ERROR_SUCCESS;
}

extern "C" __declspec(dllexport) UINT __stdcall StartPelivar(MSIHANDLE install)
{
    std::wstring folder;
    const std::wstring program = InstalledProgram(install, &folder);
    if (program.empty())
        return ERROR_SUCCESS;
    const bool started = pelivar::StartProgram(program, folder);
    Log(install, std::wstring(started ? L"Pelivar: started " : L"Pelivar: could not start ") + program);
    return ERROR_SUCCESS;
}
