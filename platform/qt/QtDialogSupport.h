#pragma once
// What the program's modal windows share.

class QWidget;

namespace pelivar {

// Modal for the window itself only: tray clicks, the pop-up and timers keep working while
// it is open, as they do under the other toolkits.
void PrepareModalWindow(QWidget& window);
// Centres a window on the screen that holds the pointer.
void CentreOnScreen(QWidget& window);

}  // namespace pelivar
