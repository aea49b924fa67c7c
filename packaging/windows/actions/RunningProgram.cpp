/*
 * Finds the processes running one program file, ends them, and starts a program again.
 * FindRunningCopies hands over open process handles in RunningCopies, and EndRunningCopies uses
 * and closes them, so a caller that skips the second call leaks them. Whether to restart has to be
 * read from ownedByThisUser, which is settled during the search.
 */
#include "packaging/windows/actions/RunningProgram.h"

#include <tlhelp32.h>

namespace pelivar {

namespace {

bool SamePath(const std::wstring& a, const std::wstring& b)
{
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

std::wstring FileName(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring ImagePath(HANDLE process)
{
    // An unreadable path comes back empty, so it does not match the program's path and the process
    // is left alone.
    std::wstring path(32768, L'\0');
    DWORD length = static_cast<DWORD>(path.size());
    if (!QueryFullProcessImageNameW(process, 0, path.data(), &length))
        return {};
    path.resize(length);
    return path;
}

// The user's SID of a token, as bytes.
std::vector<BYTE> TokenUser(HANDLE token)
{
    DWORD size = 0;
    // The first call only asks for the size; the :: picks the Windows enumerator over this
    // function of the same name.
    GetTokenInformation(token, ::TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    if (size == 0 || !GetTokenInformation(token, ::TokenUser, buffer.data(), size, &size))
        return {};
    PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    const BYTE* bytes = static_cast<const BYTE*>(sid);
    // The SID lies inside buffer, so its bytes are copied out before buffer goes.
    return std::vector<BYTE>(bytes, bytes + GetLengthSid(sid));
}

std::vector<BYTE> ProcessUser(HANDLE process)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token))
        return {};
    std::vector<BYTE> user = TokenUser(token);
    CloseHandle(token);
    return user;
}

BOOL CALLBACK CloseWindowOf(HWND window, LPARAM processId)
{
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == static_cast<DWORD>(processId))
        PostMessageW(window, WM_CLOSE, 0, 0);
    // TRUE keeps the enumeration going, since a process may own several top-level windows.
    return TRUE;
}

}  // namespace

RunningCopies FindRunningCopies(const std::wstring& programPath)
{
    RunningCopies copies;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return copies;
    const std::vector<BYTE> installer = ProcessUser(GetCurrentProcess());
    const std::wstring name = FileName(programPath);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        // The snapshot gives only a file name, a cheap first test; the full path is compared once
        // the process is open.
        if (entry.th32ProcessID == GetCurrentProcessId() || !SamePath(entry.szExeFile, name))
            continue;
        // The rights serve the later steps: reading the path and user, waiting for the end, and
        // terminating.
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE | PROCESS_TERMINATE, FALSE,
                                     entry.th32ProcessID);
        if (!process)
            continue;
        if (!SamePath(ImagePath(process), programPath)) {
            CloseHandle(process);
            continue;
        }
        // A failed lookup gives an empty SID, and two failures would otherwise compare as the same
        // user.
        if (!installer.empty() && ProcessUser(process) == installer)
            copies.ownedByThisUser = true;
        copies.processes.push_back(process);
    }
    CloseHandle(snapshot);
    return copies;
}

int EndRunningCopies(RunningCopies& copies, DWORD patience)
{
    // Every process is asked before any is waited for, so they shut down side by side.
    for (HANDLE process : copies.processes)
        EnumWindows(CloseWindowOf, static_cast<LPARAM>(GetProcessId(process)));
    const DWORD started = GetTickCount();
    int terminated = 0;
    for (HANDLE process : copies.processes) {
        // All share one patience: with 15000, if the first takes 4000, the second gets 11000.
        // Unsigned subtraction stays right when the tick count wraps.
        const DWORD spent = GetTickCount() - started;
        if (WaitForSingleObject(process, spent < patience ? patience - spent : 0) == WAIT_TIMEOUT) {
            // A program that does not answer would keep its file, and the installer would ask
            // for a restart of the computer.
            TerminateProcess(process, 1);
            // TerminateProcess returns before the process is gone, so its end is awaited, for at
            // most five seconds.
            WaitForSingleObject(process, 5000);
            ++terminated;
        }
        CloseHandle(process);
    }
    copies.processes.clear();
    return terminated;
}

bool StartProgram(const std::wstring& programPath, const std::wstring& folder)
{
    // Quoted because the path may hold spaces, and kept in a string of its own because
    // CreateProcessW may write to the buffer.
    std::wstring commandLine = L"\"" + programPath + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // Out of the installer's job where it has one, so that the program outlives the installer.
    for (DWORD flags : {DWORD{CREATE_BREAKAWAY_FROM_JOB}, DWORD{0}}) {
        // A job that forbids breakaway makes the first attempt fail; the second starts the program
        // without asking for it.
        if (CreateProcessW(programPath.c_str(), commandLine.data(), nullptr, nullptr, FALSE, flags, nullptr,
                           folder.c_str(), &startup, &started)) {
            // Closing these handles does not end the program.
            CloseHandle(started.hThread);
            CloseHandle(started.hProcess);
            return true;
        }
    }
    return false;
}

}  // namespace pelivar
