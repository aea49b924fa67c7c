/*
 * Gives the engine its date-time doubles from the system clock, reading it once per call so that
 * the date part and the time part come from the same instant, even at midnight.
 */
#include "platform/win32/Win32Clock.h"

#include <windows.h>

#include "engine/BankCalendar.h"
#include "engine/DateTime.h"

namespace pelivar {

double Win32Clock::Now() const
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return EncodeDate(now.wYear, now.wMonth, now.wDay) +
           EncodeTime(now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
}

double Win32Clock::BankNow() const
{
    SYSTEMTIME utc{};
    GetSystemTime(&utc);
    return BucharestFromUtc(EncodeDate(utc.wYear, utc.wMonth, utc.wDay) +
                            EncodeTime(utc.wHour, utc.wMinute, utc.wSecond, utc.wMilliseconds));
}

}  // namespace pelivar
