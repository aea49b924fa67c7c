#pragma once
#include "engine/Platform.h"

namespace pelivar {

// Local time from GetLocalTime.
class Win32Clock : public Clock {
public:
    double Now() const override;
    // Bucharest's time from GetSystemTime's UTC.
    double BankNow() const override;
};

}  // namespace pelivar
