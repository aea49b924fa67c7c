#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace pelivar {

// The processes started from one program file, found by their image's full path: a copy of the
// program run from another folder (the zip) is left alone.
struct RunningCopies {
    std::vector<HANDLE> processes;
    // Whether one of them runs as the user of this process, who then gets the new version.
    bool ownedByThisUser = false;
};

RunningCopies FindRunningCopies(const std::wstring& programPath);

// Asks each process to end as the program's Exit does (WM_CLOSE to its top-level windows, which
// the program answers by saving its settings and ending), waits up to `patience` milliseconds,
// then terminates what is still there. Returns how many had to be terminated; closes the handles.
int EndRunningCopies(RunningCopies& copies, DWORD patience);

// Starts the program in its own folder, as a process of its own that outlives the installer.
bool StartProgram(const std::wstring& programPath, const std::wstring& folder);

}  // namespace pelivar
