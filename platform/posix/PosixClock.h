#pragma once
#include "Platform.h"

namespace pelivar {

class PosixClock : public Clock {
public:
    double Now() const override;
};

}  // namespace pelivar
