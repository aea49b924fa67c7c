#pragma once
// pelivar-rates.exe run as a process by the Windows tests: it sits beside the test program.

#include <windows.h>

#include <string>

namespace pelivar::test {

// The path of a file in the test program's folder.
std::string BesideThisProgram(const std::string& name);

struct CompanionRun {
    DWORD status = 255;
    std::string err;
};

// Runs the companion with arguments and waits for it (at most a minute); its standard error
// goes to a file that is read back, its standard output to NUL.
CompanionRun RunCompanion(const std::string& arguments);

}  // namespace pelivar::test
