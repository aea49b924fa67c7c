/*
 * Supplies the engine's clock from the system time, local and Bucharest.
 */
#pragma once
#include "engine/Platform.h"

namespace pelivar {

class PosixClock : public Clock {
public:
    double Now() const override;
    double BankNow() const override;
};

}  // namespace pelivar
