#include "Win32Clock.h"

#include <windows.h>

#include "DateTime.h"

namespace pelivar {

double Win32Clock::Now() const
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return EncodeDate(now.wYear, now.wMonth, now.wDay) +
           EncodeTime(now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
}

}  // namespace pelivar
