#pragma once
#include "Platform.h"

namespace pelivar {

// Local time from GetLocalTime; the bank's time from the system's UTC time.
class Win32Clock : public Clock {
public:
    double Now() const override;
    double BankNow() const override;
};

}  // namespace pelivar
