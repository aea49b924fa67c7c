#pragma once
// pelivar-rates --average YEAR or --average YEAR-MONTH: the chosen currencies' average rates of
// a month or a year, as the bank computes them.

#include <functional>
#include <optional>
#include <string>

#include "cli/InvoiceRateCommand.h"
#include "engine/Platform.h"

namespace pelivar {

class RatesEngine;

struct AverageRequest {
    int year = 0;
    int month = 0;  // 1 to 12; 0 for the year's average
    bool offline = false;
    bool decimalComma = false;
};

// "2026" or "2026-11" (from 1900); nullopt for anything else.
std::optional<AverageRequest> AveragePeriod(const std::string& text);

// Fetches the yearly document the period needs (unless offline; inside whileFetching), then
// averages what is stored.
CommandOutput AverageCommand(Platform& platform, const RatesEngine& engine, const AverageRequest& request,
                             const std::function<void(const std::function<void()>& fetch)>& whileFetching);

}  // namespace pelivar
