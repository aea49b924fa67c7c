#pragma once
// The small widget layer the tray program's forms are written against: only what they use. Each back end (platform/qt,
// platform/win32, tests/fake) implements it and defines MakeToolkit() once; the build picks the back end by linking.
//
// Everything runs on the one user-interface thread. Callbacks run from the event loop,
// also while a modal call (a form shown modally, a message box) is open. Callbacks may throw; the forms
// catch what their handlers throw, so a back end never sees an exception from them.
// All coordinates are screen pixels unless said otherwise.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/CalendarDate.h"

namespace pelivar {

struct Point {
    int x = 0;
    int y = 0;
};

struct Size {
    int width = 0;
    int height = 0;
};

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect&) const = default;
};

// The point lies in the rectangle: its right and bottom edges are outside.
constexpr bool Contains(const Rect& rect, Point point)
{
    return point.x >= rect.left && point.x < rect.left + rect.width && point.y >= rect.top &&
           point.y < rect.top + rect.height;
}

// A screen: its whole area and its work area (the part not covered by panels, task bars, docks).
struct ScreenArea {
    Rect bounds;
    Rect workArea;
    // Pixels per inch: the forms scale their written 96-dpi sizes and fonts by dpi / 96. A
    // toolkit that scales by itself (Qt's device-independent pixels) reports 96.
    int dpi = 96;
};

struct Color {
    unsigned char red = 0;
    unsigned char green = 0;
    unsigned char blue = 0;
    bool operator==(const Color&) const = default;
};

// The colours a drawn window's content takes from the platform's palette (or the system
// colours), so that it looks like the windows around it, light or dark.
struct WindowColors {
    Color background{255, 255, 255};  // of a content area (a list's, an entry's)
    Color text{0, 0, 0};              // on that background
    Color button{240, 240, 240};
    Color buttonText{0, 0, 0};
    bool operator==(const WindowColors&) const = default;
};

struct Font {
    std::string name;     // a family; back ends substitute a similar face when it is missing
    int pixelHeight = 0;  // character height in pixels (not points)
    bool bold = false;
    bool underline = false;
};

enum class Alignment { Left, Center, Right };

// What a part of a window is to assistive technology (a screen reader): it reads the role with
// the name, and a description after them.
enum class AccessibleRole { Button, Chart, Text };

// A part of a drawn window that assistive technology reads and the keyboard reaches, in the
// window's client coordinates.
struct AccessiblePart {
    AccessibleRole role = AccessibleRole::Text;
    std::string name;         // "1 month", "EUR, 1 month", the status line
    std::string description;  // a chart's figures in words; "" for none
    Rect bounds;
    bool focusable = false;  // Tab reaches it
    bool pressed = false;    // a button standing for the choice made (the chosen range)
    bool operator==(const AccessiblePart&) const = default;
};

// A key pressed in a drawn window. Character is a printable key without Ctrl or Alt, in lower
// case ("y", "1"); CloseWindow is the desktop's key that closes a window (Ctrl+W on Linux).
enum class Key {
    Tab,
    BackTab,
    Space,
    Return,
    Escape,
    Left,
    Right,
    Up,
    Down,
    PageUp,
    PageDown,
    Home,
    End,
    CloseWindow,
    Character,
};

struct KeyPress {
    Key key = Key::Character;
    char character = 0;  // for Key::Character
};

// A static text on a pop-up form or a form window. Plain text only: never interpreted as markup.
// Lines are separated by "\r\n" (a lone "\n" also breaks); a line break at the very end
// of the caption does not start another line.
class Label {
public:
    virtual ~Label() = default;
    virtual void SetCaption(const std::string& caption) = 0;
    // Size the caption needs with the current font: widest line x all lines, no wrapping,
    // no padding. The form applies it with SetBounds; the label never resizes itself.
    virtual Size NaturalSize() const = 0;
    // Position inside the form's client area (a pop-up's starts inside its inner border); a label
    // may reach beyond the client area and is then cut at the window's edge.
    virtual void SetBounds(const Rect& bounds) = 0;
    // Opaque background. A form window's label has the window's colours until this is called.
    virtual void SetColors(Color text, Color background) = 0;
    virtual void SetFont(const Font& font) = 0;
    // Horizontal alignment; the text always sits at the top.
    virtual void SetAlignment(Alignment alignment) = 0;
    virtual void SetHandCursor(bool hand) = 0;
    // Shown as a tooltip while the pointer rests on the label; "" shows none.
    virtual void SetHint(const std::string& hint) = 0;
    // Runs on a left click on the label.
    virtual void SetOnClick(std::function<void()> onClick) = 0;
};

// A borderless, top-most window that takes no focus and has no task-bar entry.
// The form logic keeps the bounds it set; it never reads them back.
class PopupForm {
public:
    virtual ~PopupForm() = default;
    // Outer bounds, inner border included. Placed exactly as given, also off the screen.
    virtual void SetBounds(const Rect& bounds) = 0;
    // Width of the frame drawn inside the outer bounds in the system's button-face colour;
    // the client area starts this many pixels in. Set once, before the first Show.
    virtual void SetInnerBorder(int pixels) = 0;
    // Shows the window without activating it. Assistive technology is told that it shows, with
    // its accessible name, so that a screen reader speaks it; the focus stays where it is.
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool Visible() const = 0;
    // What assistive technology reads for the window (its text); a shown window says it anew.
    virtual void SetAccessibleName(const std::string& name) = 0;
    // Makes the program the foreground one (SetForegroundWindow), so that a pop-up menu
    // opened next closes when the user clicks elsewhere.
    virtual void BringToFront() = 0;
    // Runs when the window becomes the active window.
    virtual void SetOnActivate(std::function<void()> onActivate) = 0;
    // Runs at a right button press on the window or its labels, with the pointer's position on
    // the screen.
    virtual void SetOnRightButtonDown(std::function<void(Point at)> onRightButtonDown) = 0;
    // A label on this form, hidden until the form is shown; it must not outlive the form. The
    // role says what it is for ("rates"); a back end may ignore it, a test finds the label by it.
    virtual std::unique_ptr<Label> CreateLabel(const std::string& role) = 0;
};

// A precise timer (not the coarse kind that may fire a few percent early).
// Enabling a disabled timer, or changing the interval of an enabled one, starts a fresh
// interval; enabling an enabled timer changes nothing. Ticks repeat until it is disabled.
class Timer {
public:
    virtual ~Timer() = default;
    virtual void SetInterval(int milliseconds) = 0;
    virtual int Interval() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool Enabled() const = 0;
    virtual void SetOnTick(std::function<void()> onTick) = 0;
};

class PopupMenu;

// A notice the program gives beside its icon: a desktop notification, the Windows balloon.
struct TrayNotice {
    std::string title;
    std::string body;    // plain text, lines separated by "\n"
    bool quiet = false;  // news that something did not happen: the host's low urgency
};

// What happened over the tray icon. Only the two button-down events are told apart;
// releases, double clicks, moves and the middle button arrive as Other, or not at all.
enum class TrayMouse { LeftButtonDown, RightButtonDown, Other };

// The program's icon in the notification area, showing the application icon.
class TrayIcon {
public:
    virtual ~TrayIcon() = default;
    // Shows the icon with a tip of at most 63 bytes (the caller cuts it). A back end whose
    // tray is not there yet keeps the icon and shows it once a tray appears.
    virtual void Add(const std::string& tip) = 0;
    // Replaces the tip (at most 63 bytes).
    virtual void SetTip(const std::string& tip) = 0;
    virtual void Remove() = 0;
    // Runs on every mouse event over the icon, on button press. `at` is where the click
    // happened, in screen pixels, when the back end knows it usably: the pointer on X11 and
    // Windows, the position a StatusNotifier host reports when that is in screen coordinates;
    // empty when no usable position is known (a Wayland host that reports icon-relative ones).
    virtual void SetOnMouse(std::function<void(TrayMouse, std::optional<Point> at)> onMouse) = 0;
    // Hands the menu to tray hosts that draw it themselves (StatusNotifier hosts, as a D-Bus menu). Such a host
    // reports RightButtonDown as it opens the menu, so the forms' refresh check runs and rows they change show
    // in the open menu; the PopupMenu::Popup call that follows is ignored by the back end.
    virtual void SetContextMenu(PopupMenu& menu) = 0;
    // True while a tray shows the icon: a StatusNotifier host or an XEmbed tray has taken it, or
    // the notification area accepted it. False before Add, after Remove and while no tray runs.
    virtual bool InTray() const = 0;

    // Shows a notice without a sound, in place of the one shown before when that is still up.
    // A system with no notification service, or one that refuses, shows nothing: the program
    // goes on, and the notice's facts are in the pop-up and the tooltip as well.
    virtual void ShowNotice(const TrayNotice& notice) = 0;
    // Takes back the notice shown, when it is still up.
    virtual void WithdrawNotice() = 0;
    // Runs when the person clicks the notice or its one button.
    virtual void SetOnNoticeClick(std::function<void()> onClick) = 0;
    // Lines shown under the tip where the host's tooltip has a body (StatusNotifier hosts; on
    // Windows after the tip, within its room); plain text, "" for none.
    virtual void SetTipBody(const std::string& body) = 0;
    // A short text beside the icon where the panel shows one (GNOME's AppIndicator label); "" for
    // none. Other hosts ignore it.
    virtual void SetLabel(const std::string& label) = 0;
    // A small mark over the icon: the rates are behind the bank's.
    virtual void SetStaleMark(bool stale) = 0;
};

// What a menu row is: a command to choose, a line of information, or a separator line. A line
// of information is an ordinary enabled row (normal contrast, reached by the keyboard and read
// by a screen reader) with its caption as written, no access key; choosing it runs its onClick
// when it has one (a rate row copies the rate).
enum class MenuItemKind { Command, Text, Separator };

struct MenuItem {
    std::string caption;  // with '&' before the access key, as in "&Refresh"
    std::function<void()> onClick;
    MenuItemKind kind = MenuItemKind::Command;
};

class PopupMenu {
public:
    virtual ~PopupMenu() = default;
    // The items, top to bottom; called again whenever the rates change, also while the menu
    // is open. An open menu is never closed or moved by new items: a back end changes the
    // captions of its rows in place where it can (same rows, same kinds) and otherwise keeps
    // the rows it shows until the next opening. A row chosen in it still runs its callback.
    virtual void SetItems(std::vector<MenuItem> items) = 0;
    // Opens the menu at a screen point. May return before the user chooses; the chosen
    // item's callback then runs from the event loop.
    virtual void Popup(Point at) = 0;
};

// The form controls whose size follows their text.
enum class DialogControl { Label, EditBox, TimePicker, Button, DatePicker, ChoiceBox };

// What a drawn window's paint handler draws with: lines, text and rectangles, in the window's
// client coordinates. Valid only during the paint.
class Canvas {
public:
    virtual ~Canvas() = default;
    virtual void FillRect(const Rect& rect, Color color) = 0;
    // A 1-pixel frame just inside rect.
    virtual void FrameRect(const Rect& rect, Color color) = 0;
    // Straight segments from point to point, antialiased where the back end can.
    virtual void DrawPolyline(const std::vector<Point>& points, Color color, int width) = 0;
    // One line of plain text with its top-left corner at topLeft, on a transparent background.
    virtual void DrawText(const std::string& text, Point topLeft, const Font& font, Color color) = 0;
};

// An ordinary top-level window (title bar, task-bar button, resizable) whose client area the
// form draws itself. Closing it hides it; it lives until destroyed.
class DrawnWindow {
public:
    virtual ~DrawnWindow() = default;
    virtual void SetTitle(const std::string& title) = 0;
    // Client size; the first Show centres the window in the work area of the screen under the
    // pointer, made smaller where it would not fit there with its frame.
    virtual void SetClientSize(Size size) = 0;
    // Shows and activates the window; one already shown comes to the front.
    virtual void Show() = 0;
    // Hides the window, as its close box does.
    virtual void Hide() = 0;
    virtual bool Visible() const = 0;
    // Asks for a paint of the whole client area from the event loop.
    virtual void Repaint() = 0;
    // Size one line of text takes in font (no padding).
    virtual Size TextSize(const std::string& text, const Font& font) const = 0;
    // The palette's colours now; the window asks for a paint when they change.
    virtual WindowColors Colors() const = 0;
    // Paints the whole client area of the given size; the handler must fill its background.
    virtual void SetOnPaint(std::function<void(Canvas& canvas, Size client)> onPaint) = 0;
    // The pointer moved inside the client area (a position), or left it (empty).
    virtual void SetOnPointer(std::function<void(std::optional<Point> at)> onPointer) = 0;
    // A left click in the client area.
    virtual void SetOnClick(std::function<void(Point at)> onClick) = 0;
    // The mouse wheel turned over the window: steps of one notch (fractions of a touchpad's
    // swipe add up to one), positive away from the user (to scroll up).
    virtual void SetOnWheel(std::function<void(int steps)> onWheel) = 0;
    // A key pressed while the window has the focus, Tab and Shift+Tab included (the window has no
    // controls of its own to move the focus through). The handler returns false for a key it
    // leaves to the back end.
    virtual void SetOnKey(std::function<bool(const KeyPress& key)> onKey) = 0;
    // What the window shows, as assistive technology reads it: its parts in reading order, and
    // the one with the keyboard focus (-1 for none). Assistive technology is told of a changed
    // part and of the focus moving.
    virtual void SetAccessibleParts(const std::vector<AccessiblePart>& parts, int focused) = 0;
};

// Native controls of a form window, placed by the form in the window's client pixels, in the
// dialogs' font. Setting a value from the program runs no change handler. A form window's static
// texts are Labels.

// A one-line edit box.
class FormEdit {
public:
    virtual ~FormEdit() = default;
    virtual void SetBounds(const Rect& bounds) = 0;
    // The name assistive technology reads for it: the text of the label beside it.
    virtual void SetAccessibleName(const std::string& name) = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual std::string Text() const = 0;
    // Runs after each change the user makes.
    virtual void SetOnEdit(std::function<void()> onEdit) = 0;
};

class FormButton {
public:
    virtual ~FormButton() = default;
    virtual void SetBounds(const Rect& bounds) = 0;
    // The name assistive technology reads for it: the label beside it, or for a button what it does
    // where its text alone does not say ("Copy EUR 5,0960"). A button without one is read by its text.
    virtual void SetAccessibleName(const std::string& name) = 0;
    virtual void SetText(const std::string& text) = 0;
    // A font of its own in place of the dialogs' font.
    virtual void SetFont(const Font& font) = 0;
    virtual void SetOnClick(std::function<void()> onClick) = 0;
};

// A time of day in the user's long time format, seconds included, edited part by part.
class FormTimeField {
public:
    virtual ~FormTimeField() = default;
    virtual void SetBounds(const Rect& bounds) = 0;
    // The name assistive technology reads for it: the text of the label beside it.
    virtual void SetAccessibleName(const std::string& name) = 0;
    // A fraction of a day; what lies beyond a whole second is dropped.
    virtual void SetTime(double timeOfDay) = 0;
    virtual double Time() const = 0;
};

// A line drawn around a group of controls: a bevel (an etched box) or a sunken panel.
enum class FrameStyle { Bevel, Panel };

class FormFrame {
public:
    virtual ~FormFrame() = default;
    virtual void SetBounds(const Rect& bounds) = 0;
};

// A date, shown yyyy-mm-dd, typed or chosen on a calendar that drops down.
class FormDateField {
public:
    virtual ~FormDateField() = default;
    virtual void SetBounds(const Rect& bounds) = 0;
    // The name assistive technology reads for it: the text of the label beside it.
    virtual void SetAccessibleName(const std::string& name) = 0;
    virtual void SetDate(CalendarDate date) = 0;
    virtual CalendarDate Date() const = 0;
    // Runs when the user has chosen another date.
    virtual void SetOnChange(std::function<void()> onChange) = 0;
};

// A drop-down list to choose one item from; nothing typed.
class FormChoice {
public:
    virtual ~FormChoice() = default;
    virtual void SetBounds(const Rect& bounds) = 0;
    // The name assistive technology reads for it: the text of the label beside it.
    virtual void SetAccessibleName(const std::string& name) = 0;
    // Replaces the items; the first is chosen (none when there are none).
    virtual void SetItems(const std::vector<std::string>& items) = 0;
    virtual void Choose(int index) = 0;
    // The chosen item's index, -1 when none is.
    virtual int Chosen() const = 0;
    virtual void SetOnChange(std::function<void()> onChange) = 0;
};

// An ordinary top-level window with a fixed border and a task-bar button, holding controls.
// Closing it hides it; it lives until destroyed. Its controls must not outlive it. Tab goes
// through its controls in reading order (by rows, then left to right); the first of them has
// the focus when it is shown.
class FormWindow {
public:
    virtual ~FormWindow() = default;
    virtual void SetTitle(const std::string& title) = 0;
    // Client size; the first Show centres the window on the screen under the pointer.
    virtual void SetClientSize(Size size) = 0;
    // Shows and activates the window; one already shown comes to the front.
    virtual void Show() = 0;
    // Shows the window as a dialog (a dialog's frame, no task-bar button, no minimise box) and
    // returns once it is hidden: by Hide, or the user's close box. It blocks no other window:
    // the tray, the timers and the other windows keep running their callbacks meanwhile.
    virtual void ShowModal() = 0;
    virtual void Hide() = 0;
    virtual bool Visible() const = 0;
    // Enter anywhere in the window clicks the default button (unless another button has the
    // focus); Esc clicks the cancel button. One button may be both.
    virtual void SetDefaultButton(FormButton& button) = 0;
    virtual void SetCancelButton(FormButton& button) = 0;
    // Esc, and the desktop's key that closes a window (Ctrl+W on Linux), run onCloseKey in a window
    // whose cancel button does not take them.
    virtual void SetOnCloseKey(std::function<void()> onCloseKey) = 0;
    virtual std::unique_ptr<Label> CreateLabel() = 0;
    // A label drawn as a link: in the platform's link colour, underlined, under a hand cursor.
    virtual std::unique_ptr<Label> CreateLink() = 0;
    virtual std::unique_ptr<FormEdit> CreateEdit() = 0;
    virtual std::unique_ptr<FormButton> CreateButton() = 0;
    virtual std::unique_ptr<FormDateField> CreateDateField() = 0;
    virtual std::unique_ptr<FormChoice> CreateChoice() = 0;
    virtual std::unique_ptr<FormTimeField> CreateTimeField() = 0;
    // Frames are drawn under the controls made after them.
    virtual std::unique_ptr<FormFrame> CreateFrame(FrameStyle style) = 0;
};

// What a message box says: plain news, or that something failed.
enum class MessageKind { Plain, Error };

// What the save dialog asks: its caption, the file name it offers, and the one kind of file it
// saves ("CSV files", "csv"), added to a name typed without an extension.
struct SaveFileRequest {
    std::string title;
    std::string suggestedName;
    std::string kindName;
    std::string extension;
};

// The application and the factory of everything above.
class Toolkit {
public:
    virtual ~Toolkit() = default;

    // Caption of message boxes and the error report; set once at start.
    virtual void SetTitle(const std::string& title) = 0;
    virtual std::string Title() const = 0;
    // Keeps the program off the task bar: hides the application's own top-level window
    // where the toolkit has one; nothing elsewhere.
    virtual void HideApplicationWindow() = 0;
    // Runs the event loop until Terminate; returns the exit code.
    virtual int Run() = 0;
    // Ends the event loop once the running callback has returned.
    virtual void Terminate() = 0;
    // The system asks the program to end (the session ends, or a tool or an installer closes
    // it): onSystemEnd ends it as Exit does, the settings saved before it returns. Toolkits whose
    // system sends no such request never call it.
    virtual void SetOnSystemEnd(std::function<void()> /*onSystemEnd*/) {}
    virtual Point CursorPos() const = 0;
    // The screen holding a point, or the nearest screen when none does.
    virtual ScreenArea ScreenAt(Point at) const = 0;
    // Opens a web address with the desktop's browser; failures are ignored.
    virtual void OpenAddress(const std::string& address) = 0;

    virtual std::unique_ptr<PopupForm> CreatePopupForm() = 0;
    // The role as a label's: what the timer is for ("slide"), for the tests.
    virtual std::unique_ptr<Timer> CreateTimer(const std::string& role) = 0;
    virtual std::unique_ptr<TrayIcon> CreateTrayIcon() = 0;
    virtual std::unique_ptr<PopupMenu> CreatePopupMenu() = 0;
    virtual std::unique_ptr<DrawnWindow> CreateDrawnWindow() = 0;
    virtual std::unique_ptr<FormWindow> CreateFormWindow() = 0;
    // Puts plain text on the clipboard.
    virtual void CopyText(const std::string& text) = 0;

    // One running program answers the later starts of the same program folder: onLaterStart runs
    // from the event loop whenever another process of the user's session calls
    // AskRunningProgram(name). `name` is the instance lock's name. False when no channel could be
    // opened (no session bus); the program then runs without one.
    virtual bool AnswerLaterStarts(const std::string& name, std::function<void()> onLaterStart) = 0;
    // From a later start: asks the program answering under `name` to show itself, waiting a few
    // seconds at most. True when it answered.
    virtual bool AskRunningProgram(const std::string& name) = 0;

    // Runs work on a worker thread, then done on the user-interface thread from the event loop.
    // work must not touch the forms; done runs only while the event loop runs (it is dropped
    // when Run has returned). The toolkit waits for unfinished work when it is destroyed.
    virtual void RunInBackground(std::function<void()> work, std::function<void()> done) = 0;

    // The smallest size a form control needs to show the whole of `text` on one line, its
    // frame and padding included, in `font` (nullptr: the dialogs' own font, the system's
    // default). For the time field `text` is ignored: the widest time of day it can show in
    // the user's time format; for the date field, the widest yyyy-mm-dd date. A choice box
    // is measured for `text` as its widest item.
    virtual Size MeasureControl(DialogControl control, const std::string& text, const Font* font) const = 0;

    // Modal windows; the event loop keeps running callbacks while they are open.
    // Text, an OK button, the title as caption; an Error message has the message box's error icon.
    virtual void ShowMessage(const std::string& text, MessageKind kind = MessageKind::Plain) = 0;
    // The application-wide error report: text as given (the caller has finished it),
    // the title as caption, an error icon and an OK button.
    virtual void ShowErrorReport(const std::string& text) = 0;
    // The platform's own save dialog, modal; the path chosen (UTF-8), nullopt when cancelled.
    // The dialog asks before a file is overwritten.
    virtual std::optional<std::string> AskSaveFile(const SaveFileRequest& request) = 0;
};

// The toolkit of this build; argc and argv may be adjusted by the toolkit. Returns nullptr
// when it cannot start (no display, for example) after saying why on standard error.
std::unique_ptr<Toolkit> MakeToolkit(int& argc, char** argv);

}  // namespace pelivar
