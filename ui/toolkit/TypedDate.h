#pragma once
// A whole date as people type or paste it into a date field, the same in every back end.

#include <optional>
#include <string>

#include "ui/toolkit/Toolkit.h"

namespace pelivar {

// The date that typed (blanks around it allowed) spells out whole: yyyy-mm-dd, yyyymmdd, or the
// user's own short date form, given as a picture of d, M and y ("dd.MM.yyyy", "M/d/yy": the
// pattern letters of Qt and of Windows alike), its day and month with one or two digits, its
// year always with four. nullopt for anything else: a part of a date, an impossible one
// (2026-02-30), a year before 1601 (the oldest a Windows date field shows).
std::optional<CalendarDate> ReadTypedDate(const std::string& typed, const std::string& shortFormat);

}  // namespace pelivar
