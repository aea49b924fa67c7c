#pragma once
// A date of the Gregorian calendar, as the engine counts dates and the forms' date fields show
// them.

namespace pelivar {

struct CalendarDate {
    int year = 0;
    int month = 0;
    int day = 0;
};

}  // namespace pelivar
