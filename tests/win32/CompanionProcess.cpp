#include "tests/win32/CompanionProcess.h"

#include "tests/support/TestSupport.h"

namespace pelivar::test {

std::string BesideThisProgram(const std::string& name)
{
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string folder(path, length);
    return folder.substr(0, folder.find_last_of("\\/") + 1) + name;
}

CompanionRun RunCompanion(const std::string& arguments)
{
    TempFolder folder;
    const std::string errFile = folder.Path() + "\\err.txt";
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE err = CreateFileA(errFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    HANDLE nul = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, 0, &inherit, OPEN_EXISTING, 0, nullptr);
    std::string command = "\"" + BesideThisProgram("pelivar-rates.exe") + "\" " + arguments;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul;
    startup.hStdOutput = nul;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    CompanionRun run;
    if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0)
            TerminateProcess(process.hProcess, 9);
        GetExitCodeProcess(process.hProcess, &run.status);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(err);
    CloseHandle(nul);
    run.err = ReadBytes(errFile);
    return run;
}

}  // namespace pelivar::test
