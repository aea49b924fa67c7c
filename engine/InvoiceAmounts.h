#pragma once
// What an invoice in another currency writes in lei: the amount converted at the bank's rate,
// its VAT and the total, each to the ban, half away from zero (e-Factura asks for the VAT total
// in lei); and the answer as a sentence a person pastes on an invoice or in a note.

#include <optional>
#include <string>

#include "engine/RomanianNumber.h"

namespace pelivar {

// The VAT rate a new program folder starts with, in percent.
constexpr const char* DefaultVatRate = "21";

struct VatInLei {
    ExactDecimal net;    // the amount in lei, to the ban
    ExactDecimal vat;    // the net's VAT, to the ban
    ExactDecimal total;  // net + vat
};

// amount (to the ban) at rate per multiplier units, and vatPercent of it; nullopt for numbers
// beyond what can be worked out exactly.
std::optional<VatInLei> VatInLeiOf(const ExactDecimal& amount, const ExactDecimal& rate, int multiplier,
                                   const ExactDecimal& vatPercent);

// A VAT rate a person typed: "21", "9", "5,5", blanks and a trailing "%" allowed; 0 to 100.
// nullopt for anything else.
std::optional<ExactDecimal> ParseVatRate(const std::string& typed);

// An amount to the ban as the user's language writes it: "1.000,00" in Romanian, "1,000.00" in
// English.
std::string LanguageAmountText(const ExactDecimal& amount);

// "1.000,00 EUR = 5.096,00 lei, la cursul BNR de 5,0960 lei/EUR din 09.04.2026" in Romanian,
// "1,000.00 EUR = 5,096.00 lei, at the NBR rate of 5.0960 lei/EUR of 2026-04-09" in English:
// amount (to the ban) of currency at the published rate per multiplier units of the bank's
// fixing of fixingDay. nullopt when the rate is no published value or the numbers are too big.
std::optional<std::string> ConversionSentence(const ExactDecimal& amount, const std::string& currency, int multiplier,
                                              const std::string& published, long fixingDay);

}  // namespace pelivar
