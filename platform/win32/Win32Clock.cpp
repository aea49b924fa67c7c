#include "Win32Clock.h"

#include <windows.h>

#include "BankCalendar.h"
#include "DateTime.h"

namespace pelivar {

namespace {

// FILETIME counts 100 ns steps from 1601-01-01 UTC, which is this many days before 1899-12-30.
constexpr double FileTimeEpochDays = -109205;
constexpr double FileTimeStepsPerDay = 864000000000.0;

}  // namespace

double Win32Clock::Now() const
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return EncodeDate(now.wYear, now.wMonth, now.wDay) +
           EncodeTime(now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
}

double Win32Clock::BankNow() const
{
    // The bank's day follows Bucharest's clock whatever zone this machine is set to.
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const ULONGLONG steps = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return BucharestFromUtc(FileTimeEpochDays + static_cast<double>(steps) / FileTimeStepsPerDay);
}

}  // namespace pelivar
