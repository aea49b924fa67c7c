#pragma once
// What the form windows and the message boxes share.

#include <QString>

#include "ui/toolkit/Toolkit.h"

class QWidget;

namespace pelivar {

// Modal for the window itself only: tray clicks, the pop-up and timers keep working while
// it is open, as they do under the other toolkits.
void PrepareModalWindow(QWidget& window);
// The user's long time format as a form's time field shows it; in Romanian always 24 hours.
QString PickerTimeFormat();
// How a form's date field writes a date in the program's language: yyyy-MM-dd in English,
// dd.MM.yyyy in Romanian.
QString DateFieldFormat();
// Toolkit::MeasureControl on Qt's widgets and style.
Size MeasureDialogControl(DialogControl control, const std::string& text, const Font* font);

}  // namespace pelivar
