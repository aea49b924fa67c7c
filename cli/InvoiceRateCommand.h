#pragma once
// pelivar-rates --for DATE [--rule RULE]: the bank's fixing that applies to an invoice dated DATE
// (or the day's own fixing, or the month-end one), the days it covers, and the chosen currencies'
// rates of it.

#include <functional>
#include <optional>
#include <string>

#include "engine/Platform.h"
#include "engine/RateRule.h"

namespace pelivar {

class RatesEngine;

// "yyyy-mm-dd", "today" or "tomorrow" (the bank's date) as a whole day; nullopt for anything
// else, an impossible date included.
std::optional<long> InvoiceDay(const std::string& text, const Clock& clock);

struct InvoiceRateRequest {
    long day = 0;
    bool offline = false;       // use only what is stored
    bool decimalComma = false;  // values as "5,0960"
    RateRule rule = RateRule::Invoice;
};

// What the command prints and its exit status.
struct CommandOutput {
    int status = 0;
    std::string out;
    std::string err;
};

// Fetches the yearly documents the day needs (unless offline; each fetch runs inside
// whileFetching, which may make signals end it), then answers from what is stored.
CommandOutput InvoiceRateCommand(Platform& platform, const RatesEngine& engine, const InvoiceRateRequest& request,
                                 const std::function<void(const std::function<void()>& fetch)>& whileFetching);

}  // namespace pelivar
