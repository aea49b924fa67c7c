#pragma once
// A toolkit without a screen: it records what the forms do and lets a test click the tray
// icon, the labels and the menu, let time pass for the timers, and answer the dialogs.

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "ui/toolkit/Toolkit.h"

namespace pelivar::test {

class FakeToolkit;

class FakeLabel : public Label {
public:
    FakeLabel(FakeToolkit& toolkit, std::string role) : role(std::move(role)), m_toolkit(toolkit) {}
    ~FakeLabel() override;
    std::function<void()> forget;  // set by a form window

    void SetCaption(const std::string& caption) override { this->caption = caption; }
    Size NaturalSize() const override;
    void SetBounds(const Rect& bounds) override { this->bounds = bounds; }
    void SetColors(Color text, Color background) override;
    void SetFont(const Font& font) override { this->font = font; }
    void SetAlignment(Alignment alignment) override { this->alignment = alignment; }
    void SetHandCursor(bool hand) override { handCursor = hand; }
    void SetHint(const std::string& hint) override { this->hint = hint; }
    void SetOnClick(std::function<void()> onClick) override { m_onClick = std::move(onClick); }

    void Click();

    const std::string role;
    std::string caption;
    Rect bounds;
    Color textColor;
    Color background;
    Font font;
    Alignment alignment = Alignment::Left;
    bool handCursor = false;
    std::string hint;
    bool link = false;  // made as a form window's link text

private:
    FakeToolkit& m_toolkit;
    std::function<void()> m_onClick;
};

class FakePopupForm : public PopupForm {
public:
    explicit FakePopupForm(FakeToolkit& toolkit) : m_toolkit(toolkit) {}
    ~FakePopupForm() override;

    void SetBounds(const Rect& bounds) override;
    void SetInnerBorder(int pixels) override { innerBorder = pixels; }
    void Show() override;
    void Hide() override;
    bool Visible() const override { return visible; }
    void BringToFront() override;
    void SetAccessibleName(const std::string& name) override { accessibleName = name; }
    void SetOnActivate(std::function<void()> onActivate) override { m_onActivate = std::move(onActivate); }
    void SetOnRightButtonDown(std::function<void(Point)> onRightButtonDown) override
    {
        m_onRightButtonDown = std::move(onRightButtonDown);
    }
    std::unique_ptr<Label> CreateLabel(const std::string& role) override;

    // A right button press on the shown form, at a point of the screen.
    void PressRightButton(Point at);

    Rect bounds;
    int innerBorder = 0;
    bool visible = false;
    std::string accessibleName;
    // Every top the form was given, in order.
    std::vector<int> tops;

private:
    FakeToolkit& m_toolkit;
    std::function<void()> m_onActivate;
    std::function<void(Point)> m_onRightButtonDown;
};

class FakeTimer : public Timer {
public:
    FakeTimer(FakeToolkit& toolkit, std::string role) : role(std::move(role)), m_toolkit(toolkit) {}
    ~FakeTimer() override;

    void SetInterval(int milliseconds) override;
    int Interval() const override { return m_interval; }
    void SetEnabled(bool enabled) override;
    bool Enabled() const override { return m_enabled; }
    void SetOnTick(std::function<void()> onTick) override { m_onTick = std::move(onTick); }

    // Runs the tick callback now, whatever the time.
    void Tick();
    // Fake time of the next tick (valid while enabled).
    long Due() const { return m_due; }

    const std::string role;

private:
    friend class FakeToolkit;
    FakeToolkit& m_toolkit;
    int m_interval = 1000;
    bool m_enabled = false;
    long m_due = 0;
    std::function<void()> m_onTick;
};

class FakePopupMenu;

class FakeTrayIcon : public TrayIcon {
public:
    explicit FakeTrayIcon(FakeToolkit& toolkit) : m_toolkit(toolkit) {}
    ~FakeTrayIcon() override;

    void Add(const std::string& tip) override;
    void SetTip(const std::string& tip) override;
    void Remove() override;
    void SetOnMouse(std::function<void(TrayMouse, std::optional<Point>)> onMouse) override
    {
        m_onMouse = std::move(onMouse);
    }
    void SetContextMenu(PopupMenu& menu) override;
    bool InTray() const override { return added && !removed && trayRunning; }
    void ShowNotice(const TrayNotice& notice) override;
    void WithdrawNotice() override;
    void SetOnNoticeClick(std::function<void()> onClick) override { m_onNoticeClick = std::move(onClick); }
    void SetTipBody(const std::string& body) override { tipBody = body; }
    void SetLabel(const std::string& text) override { label = text; }
    void SetStaleMark(bool stale) override { staleMark = stale; }

    // The person clicks the notice that is up.
    void ClickNotice();

    void Mouse(TrayMouse event, std::optional<Point> at);
    // A StatusNotifier host opening the menu it was handed: RightButtonDown on the menu's
    // about-to-show (with no position, as on Wayland), while the program's own Popup is
    // ignored. Returns that menu.
    FakePopupMenu& OpenHostMenu();

    bool added = false;
    bool removed = false;
    std::string tip;
    FakePopupMenu* contextMenu = nullptr;
    // Every notice shown, in order; the one up now (none once withdrawn); the withdrawals.
    std::vector<TrayNotice> notices;
    std::optional<TrayNotice> noticeUp;
    int withdrawals = 0;
    std::string tipBody;
    std::string label;
    bool staleMark = false;
    // False while no tray host runs: the icon is kept but shown nowhere.
    bool trayRunning = true;

private:
    FakeToolkit& m_toolkit;
    std::function<void(TrayMouse, std::optional<Point>)> m_onMouse;
    std::function<void()> m_onNoticeClick;
};

class FakePopupMenu : public PopupMenu {
public:
    explicit FakePopupMenu(FakeToolkit& toolkit) : m_toolkit(toolkit) {}
    ~FakePopupMenu() override;

    void SetItems(std::vector<MenuItem> items) override { this->items = std::move(items); }
    void Popup(Point at) override;

    // The rows' captions top to bottom, a separator as "-".
    std::vector<std::string> Captions() const;
    // Runs the row with this caption; false when there is none or it is a row of text without a callback.
    bool Choose(const std::string& caption);

    std::vector<MenuItem> items;
    // Set while a tray host opens this menu itself.
    bool hostOpening = false;

private:
    FakeToolkit& m_toolkit;
};

// One thing a paint drew.
struct DrawnPrimitive {
    enum class Kind { Fill, Frame, Polyline, Text } kind;
    Rect rect;                  // Fill, Frame
    std::vector<Point> points;  // Polyline
    int width = 0;              // Polyline
    std::string text;           // Text
    Point at;                   // Text: top-left corner
    Font font;                  // Text
    Color color;
};

class FakeCanvas : public Canvas {
public:
    void FillRect(const Rect& rect, Color color) override;
    void FrameRect(const Rect& rect, Color color) override;
    void DrawPolyline(const std::vector<Point>& points, Color color, int width) override;
    void DrawText(const std::string& text, Point topLeft, const Font& font, Color color) override;

    std::vector<DrawnPrimitive> drawn;
};

class FakeDrawnWindow : public DrawnWindow {
public:
    explicit FakeDrawnWindow(FakeToolkit& toolkit) : m_toolkit(toolkit) {}
    ~FakeDrawnWindow() override;

    void SetTitle(const std::string& title) override { this->title = title; }
    void SetClientSize(Size size) override { clientSize = size; }
    void Show() override;
    void Hide() override;
    bool Visible() const override { return visible; }
    void Repaint() override { ++repaintsAsked; }
    Size TextSize(const std::string& text, const Font& font) const override;
    WindowColors Colors() const override { return colors; }
    void SetOnPaint(std::function<void(Canvas&, Size)> onPaint) override { m_onPaint = std::move(onPaint); }
    void SetOnPointer(std::function<void(std::optional<Point>)> onPointer) override
    {
        m_onPointer = std::move(onPointer);
    }
    void SetOnClick(std::function<void(Point)> onClick) override { m_onClick = std::move(onClick); }
    void SetOnWheel(std::function<void(int)> onWheel) override { m_onWheel = std::move(onWheel); }
    void SetOnKey(std::function<bool(const KeyPress&)> onKey) override { m_onKey = std::move(onKey); }
    void SetAccessibleParts(const std::vector<AccessiblePart>& parts, int focused) override
    {
        accessibleParts = parts;
        focusedPart = focused;
    }

    // Paints the client area now; the primitives land in `painted`.
    void Paint();
    void MovePointer(std::optional<Point> at);
    void Click(Point at);
    void Wheel(int steps);
    // A key pressed in the window; false when the window left it.
    bool Press(Key key, char character = 0);
    // The focused part's name, "" when none is focused.
    std::string FocusedName() const;
    // The texts of the last paint, in drawing order.
    std::vector<std::string> Texts() const;

    std::string title;
    Size clientSize;
    bool visible = false;
    int shows = 0;
    int repaintsAsked = 0;
    WindowColors colors;  // the palette a test gives the window
    std::vector<DrawnPrimitive> painted;
    std::vector<AccessiblePart> accessibleParts;
    int focusedPart = -1;

private:
    FakeToolkit& m_toolkit;
    std::function<bool(const KeyPress&)> m_onKey;
    std::function<void(Canvas&, Size)> m_onPaint;
    std::function<void(std::optional<Point>)> m_onPointer;
    std::function<void(Point)> m_onClick;
    std::function<void(int)> m_onWheel;
};

// The controls of a fake form window: what the form set, and what a user does to them; a form
// window's static texts are FakeLabels.
class FakeFormEdit : public FormEdit {
public:
    ~FakeFormEdit() override
    {
        if (forget)
            forget();
    }
    std::function<void()> forget;  // set by the window
    void SetBounds(const Rect& bounds) override { this->bounds = bounds; }
    void SetText(const std::string& text) override { this->text = text; }
    std::string Text() const override { return text; }
    void SetOnEdit(std::function<void()> onEdit) override { m_onEdit = std::move(onEdit); }
    void SetAccessibleName(const std::string& name) override { accessibleName = name; }
    // The user types a new text.
    void Type(const std::string& typed);
    Rect bounds;
    std::string text;
    std::string accessibleName;

private:
    std::function<void()> m_onEdit;
};

class FakeFormButton : public FormButton {
public:
    ~FakeFormButton() override
    {
        if (forget)
            forget();
    }
    std::function<void()> forget;  // set by the window
    void SetBounds(const Rect& bounds) override { this->bounds = bounds; }
    void SetText(const std::string& text) override { this->text = text; }
    void SetFont(const Font& font) override { this->font = font; }
    void SetOnClick(std::function<void()> onClick) override { m_onClick = std::move(onClick); }
    void SetAccessibleName(const std::string& name) override { accessibleName = name; }
    void Click();
    Rect bounds;
    std::string text;
    Font font;  // empty name: the dialogs' font
    std::string accessibleName;

private:
    std::function<void()> m_onClick;
};

class FakeFormDateField : public FormDateField {
public:
    ~FakeFormDateField() override
    {
        if (forget)
            forget();
    }
    std::function<void()> forget;  // set by the window
    void SetBounds(const Rect& bounds) override { this->bounds = bounds; }
    void SetDate(CalendarDate date) override { this->date = date; }
    CalendarDate Date() const override { return date; }
    void SetOnChange(std::function<void()> onChange) override { m_onChange = std::move(onChange); }
    void SetAccessibleName(const std::string& name) override { accessibleName = name; }
    // The user picks a date.
    void Pick(CalendarDate date);
    Rect bounds;
    CalendarDate date;
    std::string accessibleName;

private:
    std::function<void()> m_onChange;
};

class FakeFormChoice : public FormChoice {
public:
    ~FakeFormChoice() override
    {
        if (forget)
            forget();
    }
    std::function<void()> forget;  // set by the window
    void SetBounds(const Rect& bounds) override { this->bounds = bounds; }
    void SetItems(const std::vector<std::string>& items) override;
    void Choose(int index) override { chosen = index; }
    int Chosen() const override { return chosen; }
    void SetOnChange(std::function<void()> onChange) override { m_onChange = std::move(onChange); }
    void SetAccessibleName(const std::string& name) override { accessibleName = name; }
    // The user picks an item; false when there is none of that text.
    bool Pick(const std::string& item);
    Rect bounds;
    std::string accessibleName;
    std::vector<std::string> items;
    int chosen = -1;

private:
    std::function<void()> m_onChange;
};

class FakeFormTimeField : public FormTimeField {
public:
    ~FakeFormTimeField() override
    {
        if (forget)
            forget();
    }
    std::function<void()> forget;  // set by the window
    void SetBounds(const Rect& bounds) override { this->bounds = bounds; }
    void SetTime(double timeOfDay) override { time = timeOfDay; }
    double Time() const override { return time; }
    void SetAccessibleName(const std::string& name) override { accessibleName = name; }
    Rect bounds;
    double time = 0;
    std::string accessibleName;
};

class FakeFormFrame : public FormFrame {
public:
    explicit FakeFormFrame(FrameStyle style) : style(style) {}
    ~FakeFormFrame() override
    {
        if (forget)
            forget();
    }
    std::function<void()> forget;  // set by the window
    void SetBounds(const Rect& bounds) override { this->bounds = bounds; }
    const FrameStyle style;
    Rect bounds;
};

// What a form window showed as it was shown modally, kept after the window has gone.
struct ShownForm {
    struct Text {
        std::string text;
        Rect bounds;
        Font font;
    };
    std::string title;
    Size clientSize;
    std::vector<Text> labels;
    std::vector<Text> edits;
    std::vector<Text> buttons;
    std::vector<double> times;
    std::vector<Rect> timeBounds;
    std::vector<Rect> frames;
    std::string defaultButton;
    std::string cancelButton;
    std::string linkHint;  // of its link text
};

class FakeFormWindow : public FormWindow {
public:
    explicit FakeFormWindow(FakeToolkit& toolkit) : m_toolkit(toolkit) {}
    ~FakeFormWindow() override;

    void SetTitle(const std::string& title) override { this->title = title; }
    void SetClientSize(Size size) override { clientSize = size; }
    void Show() override;
    // Runs the next of the toolkit's modal answers, if any, on this window; a window the answer
    // leaves open is closed with its close box.
    void ShowModal() override;
    void Hide() override;
    bool Visible() const override { return visible; }
    void SetDefaultButton(FormButton& button) override { defaultButton = &button; }
    void SetCancelButton(FormButton& button) override { cancelButton = &button; }
    void SetOnCloseKey(std::function<void()> onCloseKey) override { m_onCloseKey = std::move(onCloseKey); }
    // The user closes the window with its close box.
    void Close();
    // The user presses Enter, or Esc (false when nothing answers the key: no cancel button, no
    // close key handler).
    bool PressEnter();
    bool PressEscape();
    std::unique_ptr<Label> CreateLabel() override;
    std::unique_ptr<Label> CreateLink() override;
    std::unique_ptr<FormEdit> CreateEdit() override;
    std::unique_ptr<FormButton> CreateButton() override;
    std::unique_ptr<FormDateField> CreateDateField() override;
    std::unique_ptr<FormChoice> CreateChoice() override;
    std::unique_ptr<FormTimeField> CreateTimeField() override;
    std::unique_ptr<FormFrame> CreateFrame(FrameStyle style) override;
    // What the window shows now.
    ShownForm Shown() const;
    // The first button with this text; nullptr when there is none.
    FakeFormButton* ButtonFor(const std::string& text) const;

    // The controls the form made, in creation order; a test must not use one the form has
    // destroyed.
    std::vector<FakeLabel*> labels;
    std::vector<FakeFormEdit*> edits;
    std::vector<FakeFormButton*> buttons;
    std::vector<FakeFormDateField*> dateFields;
    std::vector<FakeFormChoice*> choices;
    std::vector<FakeFormTimeField*> timeFields;
    std::vector<FakeFormFrame*> frames;
    FormButton* defaultButton = nullptr;
    FormButton* cancelButton = nullptr;
    // Every control's bounds (the frames' not: they hold controls), for checking that none overlaps another or leaves
    // the client area.
    std::vector<std::pair<std::string, const Rect*>> placed;

    std::string title;
    Size clientSize;
    bool visible = false;
    bool modal = false;
    int shows = 0;

private:
    template <typename Control>
    std::unique_ptr<Control> Made(std::vector<Control*>& list, const char* kind);
    std::unique_ptr<Label> MadeLabel(bool link);
    FakeToolkit& m_toolkit;
    std::function<void()> m_onCloseKey;
};

class FakeToolkit : public Toolkit {
public:
    FakeToolkit();
    ~FakeToolkit() override;

    // Toolkit
    void SetTitle(const std::string& title) override { m_title = title; }
    std::string Title() const override { return m_title; }
    void HideApplicationWindow() override;
    int Run() override;
    void Terminate() override;
    Point CursorPos() const override;
    ScreenArea ScreenAt(Point at) const override;
    Size MeasureControl(DialogControl control, const std::string& text, const Font* font) const override;
    void OpenAddress(const std::string& address) override;
    std::unique_ptr<PopupForm> CreatePopupForm() override;
    std::unique_ptr<Timer> CreateTimer(const std::string& role) override;
    std::unique_ptr<TrayIcon> CreateTrayIcon() override;
    std::unique_ptr<PopupMenu> CreatePopupMenu() override;
    std::unique_ptr<DrawnWindow> CreateDrawnWindow() override;
    std::unique_ptr<FormWindow> CreateFormWindow() override;
    void CopyText(const std::string& text) override;
    bool AnswerLaterStarts(const std::string& name, std::function<void()> onLaterStart) override;
    // True when a program of this toolkit answers under that name; it answers then and there.
    bool AskRunningProgram(const std::string& name) override;
    // Keeps the work for RunBackgroundWork: the tests decide when the worker has finished.
    void RunInBackground(std::function<void()> work, std::function<void()> done) override;
    void ShowMessage(const std::string& text, MessageKind kind) override;
    void ShowErrorReport(const std::string& text) override;
    // Answers with the next of saveAnswers (cancelled when none is left), the request kept.
    std::optional<std::string> AskSaveFile(const SaveFileRequest& request) override;
    std::vector<std::optional<std::string>> saveAnswers;
    std::vector<SaveFileRequest> saveRequests;

    // What a test does.
    // Puts the pointer at a point and presses a button over the tray icon; the icon reports
    // the pointer as the click's position.
    void ClickTray(TrayMouse event, Point pointer);
    void ClickTray(TrayMouse event) { ClickTray(event, cursor); }
    // A click whose position the tray host does not tell (the pointer stays where it is).
    void ClickTrayWithoutPosition(TrayMouse event);
    // Lets fake time pass; due timers tick in order, each as often as its interval fits.
    void AdvanceTime(long milliseconds);
    // Runs the waiting background work, each then its done part, in order; returns how many ran.
    int RunBackgroundWork();
    std::size_t BackgroundWaiting() const { return m_background.size(); }
    long Now() const { return m_now; }
    // What the user does in the next form windows shown modally, in order (a modal window shown
    // while another is open takes the next answer); a window without a queued answer, or one
    // its answer leaves open, is closed with its close box. An answer may click on other things
    // before it returns.
    std::deque<std::function<void(FakeFormWindow&)>> modalAnswers;
    // The forms shown modally, in order, as they opened.
    std::vector<ShownForm> modalShown;
    // Runs inside Run() in place of an event loop.
    std::function<void()> onRun;
    int exitCode = 0;
    // Text metric: width of a line, height of a line, in pixels.
    int charWidth = 6;
    int lineHeight = 13;
    // Overrides the text metric when set.
    std::function<Size(const std::string& caption)> textMetric;
    // A caption's size by the text metric.
    Size TextSize(const std::string& caption) const;
    // Dialog controls measure their text with the text metric plus these frames; the time
    // picker shows this text at its widest.
    Size editFrame{8, 8};
    Size pickerFrame{24, 8};
    Size buttonFrame{16, 12};
    Size dateFrame{30, 8};
    Size choiceFrame{30, 8};
    std::string widestTime = "11:59:59 PM";
    // The screens side by side; the default is one 1024x768 screen with a 30-pixel task bar at
    // the bottom.
    std::vector<ScreenArea> screens{{{0, 0, 1024, 768}, {0, 0, 1024, 738}}};

    // What the forms did.
    Point cursor;
    // One line per visible action, in order ("tray.tip Pelivar", "form.show", "menu 3,4", ...).
    mutable std::vector<std::string> log;
    std::vector<std::string> messages;
    std::vector<MessageKind> messageKinds;  // of each of messages
    std::vector<std::string> errorReports;
    std::vector<std::string> openedAddresses;
    int applicationWindowHides = 0;
    bool terminated = false;

    // The parts the forms created, in creation order, while they live.
    std::vector<FakePopupForm*> forms;
    std::vector<FakeLabel*> labels;
    std::vector<FakeTimer*> timers;
    std::vector<FakeTrayIcon*> trayIcons;
    std::vector<FakePopupMenu*> menus;
    std::vector<FakeDrawnWindow*> drawnWindows;
    std::vector<FakeFormWindow*> formWindows;
    // The name later starts are answered under, and what runs when one asks; no channel when false.
    bool laterStartChannel = true;
    std::string answeringAs;
    std::function<void()> onLaterStart;
    // What was put on the clipboard, in order.
    std::vector<std::string> copied;

    FakePopupForm& Form(std::size_t i = 0) const { return *forms.at(i); }
    // The living label or timer of a role; a test fails when there is none or more than one.
    FakeLabel& LabelFor(const std::string& role) const;
    FakeTimer& TimerFor(const std::string& role) const;
    FakeTrayIcon& Tray(std::size_t i = 0) const { return *trayIcons.at(i); }
    FakePopupMenu& Menu(std::size_t i = 0) const { return *menus.at(i); }
    FakeDrawnWindow& DrawnWindowAt(std::size_t i = 0) const { return *drawnWindows.at(i); }
    FakeFormWindow& FormWindowAt(std::size_t i = 0) const { return *formWindows.at(i); }

    void Log(const std::string& line) const { log.push_back(line); }

private:
    std::string m_title;
    long m_now = 0;
    std::deque<std::pair<std::function<void()>, std::function<void()>>> m_background;
};

std::string ToString(const Rect& rect);

}  // namespace pelivar::test
