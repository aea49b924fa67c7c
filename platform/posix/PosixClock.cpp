/*
 * Reads the system clock as a fractional day number, once in the machine's own time zone and once
 * in Bucharest's.
 */
#include "platform/posix/PosixClock.h"

#include <sys/time.h>
#include <time.h>

#include "engine/BankCalendar.h"
#include "engine/DateTime.h"

namespace pelivar {

// A leap second, 60, is held at 59.
double PosixClock::Now() const
{
    timeval tv{};
    gettimeofday(&tv, nullptr);
    tm local{};
    localtime_r(&tv.tv_sec, &local);
    return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
           EncodeTime(local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec,
                      static_cast<int>(tv.tv_usec / 1000));
}

double PosixClock::BankNow() const
{
    // UTC goes in, so the machine's zone setting has no effect; 43200 s after 1970 gives 25569.5.
    timeval tv{};
    gettimeofday(&tv, nullptr);
    constexpr double DaysTo1970 = 25569;  // from 1899-12-30
    return BucharestFromUtc(DaysTo1970 +
                            (static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6) / 86400.0);
}

}  // namespace pelivar
