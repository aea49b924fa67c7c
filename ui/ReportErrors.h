#pragma once
// What a form's handler throws ends in the error report, never in the toolkit that called it.

#include <exception>

#include "engine/Errors.h"
#include "ui/toolkit/Toolkit.h"

namespace pelivar {

template <typename Handler>
void RunReportingErrors(Toolkit& toolkit, Handler&& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        toolkit.ShowErrorReport(ErrorReportText(error.what()));
    }
}

}  // namespace pelivar
