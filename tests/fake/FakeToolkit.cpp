/*
 * Implements the in-memory toolkit that the forms' tests run against in place of a real user
 * interface. Each part a form creates is owned by the caller, while the toolkit or the form window
 * keeps a raw pointer to it in a list until the part's destructor takes it out. What a form does
 * changes public fields and often adds a line to the toolkit's shared log. What a user would do
 * goes the other way: a test calls a method such as a click or a key press, which runs the
 * callback the form set. Time, background work and dialogs move only when the test advances them
 * or queues answers.
 */
#include "tests/fake/FakeToolkit.h"

#include <algorithm>
#include <stdexcept>

#include "ui/toolkit/CaptionLines.h"

namespace pelivar::test {

namespace {

// Takes item out of the list and keeps the others in order. An item that is not in the list
// changes nothing, which the destructor of a form window's label relies on.
template <typename T>
void Forget(std::vector<T*>& list, T* item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// The one living control of a role; a test that asks for another fails with what it asked.
template <typename T>
T& OneOfRole(const std::vector<T*>& list, const std::string& role, const char* kind)
{
    // The search goes on after the first match so that a duplicate role throws instead of quietly
    // giving the older control.
    T* found = nullptr;
    for (T* item : list) {
        if (item->role != role)
            continue;
        if (found)
            throw std::logic_error(std::string("more than one ") + kind + " \"" + role + "\"");
        found = item;
    }
    if (!found)
        throw std::logic_error(std::string("no ") + kind + " \"" + role + "\"");
    return *found;
}

// Gives "3,4" for x 3 and y 4, the form the log lines use.
std::string ToString(Point point)
{
    return std::to_string(point.x) + "," + std::to_string(point.y);
}

}  // namespace

// Gives left, top, then width x height: a 200 by 50 rectangle at 10,20 reads "10,20,200x50".
std::string ToString(const Rect& rect)
{
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + "," + std::to_string(rect.width) + "x" +
           std::to_string(rect.height);
}

// Labels

FakeLabel::~FakeLabel()
{
    // A form window's label was never in this list, so here the call does nothing for it; its
    // forget callback clears the window's own lists instead.
    Forget(m_toolkit.labels, this);
    if (forget)
        forget();
}

Size FakeLabel::NaturalSize() const
{
    return m_toolkit.TextSize(caption);
}

// Multiplies the longest line by charWidth and the number of lines by lineHeight. With the
// defaults, two lines of 3 and 5 characters measure 30 by 26. Length is counted in bytes, so a
// character stored in several bytes counts as several.
Size FakeToolkit::TextSize(const std::string& caption) const
{
    if (textMetric)
        return textMetric(caption);
    const std::vector<std::string_view> lines = CaptionLines(caption);
    std::size_t widest = 0;
    for (const std::string_view line : lines)
        widest = std::max(widest, line.size());
    return {static_cast<int>(widest) * charWidth, static_cast<int>(lines.size()) * lineHeight};
}

void FakeLabel::SetColors(Color text, Color background)
{
    textColor = text;
    this->background = background;
}

void FakeLabel::Click()
{
    if (m_onClick)
        m_onClick();
}

// Pop-up form

FakePopupForm::~FakePopupForm()
{
    Forget(m_toolkit.forms, this);
}

void FakePopupForm::SetBounds(const Rect& bounds)
{
    this->bounds = bounds;
    // Added on every call, even when the top is unchanged, so a test can follow a form that slides
    // step by step.
    tops.push_back(bounds.top);
    m_toolkit.Log("form.bounds " + ToString(bounds));
}

void FakePopupForm::Show()
{
    visible = true;
    m_toolkit.Log("form.show");
}

void FakePopupForm::Hide()
{
    visible = false;
    m_toolkit.Log("form.hide");
}

// A hidden form ignores the press, as no user could reach it.
void FakePopupForm::PressRightButton(Point at)
{
    if (visible && m_onRightButtonDown)
        m_onRightButtonDown(at);
}

// The activation callback runs inside this call, after the log line, so anything it logs comes
// after "form.front".
void FakePopupForm::BringToFront()
{
    m_toolkit.Log("form.front");
    if (m_onActivate)
        m_onActivate();
}

std::unique_ptr<Label> FakePopupForm::CreateLabel(const std::string& role)
{
    // The label is listed with the toolkit, not with the form, so LabelFor searches the labels of
    // all pop-up forms together.
    auto label = std::make_unique<FakeLabel>(m_toolkit, role);
    m_toolkit.labels.push_back(label.get());
    return label;
}

// Timer

FakeTimer::~FakeTimer()
{
    Forget(m_toolkit.timers, this);
}

void FakeTimer::SetInterval(int milliseconds)
{
    // Setting the same interval again must not restart the countdown. A real change does: a timer
    // enabled at 0 with 1000 and set to 500 at time 300 is next due at 800.
    if (milliseconds == m_interval)
        return;
    m_interval = milliseconds;
    if (m_enabled)
        m_due = m_toolkit.Now() + m_interval;
}

void FakeTimer::SetEnabled(bool enabled)
{
    // Only the step from disabled to enabled starts a full interval; enabling a running timer
    // leaves its due time alone.
    if (enabled && !m_enabled)
        m_due = m_toolkit.Now() + m_interval;
    m_enabled = enabled;
}

// Works on a disabled timer too and leaves the due time as it is; AdvanceTime sets the next one
// itself before calling this.
void FakeTimer::Tick()
{
    if (m_onTick)
        m_onTick();
}

// Tray icon

FakeTrayIcon::~FakeTrayIcon()
{
    Forget(m_toolkit.trayIcons, this);
}

void FakeTrayIcon::Add(const std::string& tip)
{
    added = true;
    this->tip = tip;
    m_toolkit.Log("tray.add " + tip);
}

void FakeTrayIcon::SetTip(const std::string& tip)
{
    this->tip = tip;
    m_toolkit.Log("tray.tip " + tip);
}

void FakeTrayIcon::ShowNotice(const TrayNotice& notice)
{
    notices.push_back(notice);
    // A new notice replaces the one that is up without counting as a withdrawal; the full history
    // stays in notices.
    noticeUp = notice;
    m_toolkit.Log("tray.notice " + notice.title);
}

void FakeTrayIcon::WithdrawNotice()
{
    // With no notice up, nothing is counted or logged, so withdrawals tells only of notices that
    // were really taken down.
    if (!noticeUp)
        return;
    noticeUp.reset();
    ++withdrawals;
    m_toolkit.Log("tray.withdraw");
}

void FakeTrayIcon::ClickNotice()
{
    // Without a click handler the notice stays up.
    if (!noticeUp || !m_onNoticeClick)
        return;
    // Cleared before the callback runs, so a notice the callback shows stays up, and a withdrawal
    // it asks for finds nothing to count.
    noticeUp.reset();  // a click closes it, as the hosts do
    m_onNoticeClick();
}

void FakeTrayIcon::Remove()
{
    removed = true;
    m_toolkit.Log("tray.remove");
}

void FakeTrayIcon::Mouse(TrayMouse event, std::optional<Point> at)
{
    if (m_onMouse)
        m_onMouse(event, at);
}

void FakeTrayIcon::SetContextMenu(PopupMenu& menu)
{
    // The cast holds only for a menu made by this toolkit. The pointer does not own the menu,
    // which must still live when OpenHostMenu is called.
    contextMenu = &static_cast<FakePopupMenu&>(menu);
    m_toolkit.Log("tray.menu");
}

// Needs a menu set by SetContextMenu first, since the pointer is followed unchecked.
FakePopupMenu& FakeTrayIcon::OpenHostMenu()
{
    FakePopupMenu& menu = *contextMenu;
    // While this is set, a Popup call made by the mouse handler logs nothing, so the log shows one
    // "menu.host" line and no second opening.
    menu.hostOpening = true;
    Mouse(TrayMouse::RightButtonDown, std::nullopt);
    menu.hostOpening = false;
    m_toolkit.Log("menu.host");
    return menu;
}

// Menu

FakePopupMenu::~FakePopupMenu()
{
    Forget(m_toolkit.menus, this);
}

void FakePopupMenu::Popup(Point at)
{
    if (!hostOpening)
        m_toolkit.Log("menu " + ToString(at));
}

std::vector<std::string> FakePopupMenu::Captions() const
{
    std::vector<std::string> captions;
    for (const MenuItem& item : items)
        captions.push_back(item.kind == MenuItemKind::Separator ? "-" : item.caption);
    return captions;
}

// The first row with the caption decides. A row that is not plain text counts as chosen even when
// it has no callback.
bool FakePopupMenu::Choose(const std::string& caption)
{
    for (const MenuItem& item : items) {
        if (item.caption != caption || item.kind == MenuItemKind::Separator)
            continue;
        // A copy: the callback may replace the items.
        const std::function<void()> onClick = item.onClick;
        if (item.kind == MenuItemKind::Text && !onClick)
            return false;
        if (onClick)
            onClick();
        return true;
    }
    return false;
}

// Drawn windows

void FakeCanvas::FillRect(const Rect& rect, Color color)
{
    drawn.push_back({DrawnPrimitive::Kind::Fill, rect, {}, 0, {}, {}, {}, color});
}

void FakeCanvas::FrameRect(const Rect& rect, Color color)
{
    drawn.push_back({DrawnPrimitive::Kind::Frame, rect, {}, 0, {}, {}, {}, color});
}

void FakeCanvas::DrawPolyline(const std::vector<Point>& points, Color color, int width)
{
    drawn.push_back({DrawnPrimitive::Kind::Polyline, {}, points, width, {}, {}, {}, color});
}

void FakeCanvas::DrawText(const std::string& text, Point topLeft, const Font& font, Color color)
{
    drawn.push_back({DrawnPrimitive::Kind::Text, {}, {}, 0, text, topLeft, font, color});
}

FakeDrawnWindow::~FakeDrawnWindow()
{
    Forget(m_toolkit.drawnWindows, this);
}

void FakeDrawnWindow::Show()
{
    visible = true;
    ++shows;
    m_toolkit.Log("window.show " + title);
}

void FakeDrawnWindow::Hide()
{
    visible = false;
    m_toolkit.Log("window.hide " + title);
}

// Gives false both when no key handler is set and when the handler declines the key.
bool FakeDrawnWindow::Press(Key key, char character)
{
    return m_onKey && m_onKey(KeyPress{key, character});
}

std::string FakeDrawnWindow::FocusedName() const
{
    // The index comes from the form unchecked: -1 means no focus, and an index past the parts also
    // gives an empty name.
    if (focusedPart < 0 || static_cast<std::size_t>(focusedPart) >= accessibleParts.size())
        return "";
    return accessibleParts[static_cast<std::size_t>(focusedPart)].name;
}

// Treats the text as a single line and ignores the font and the toolkit's textMetric override,
// unlike FakeToolkit::TextSize.
Size FakeDrawnWindow::TextSize(const std::string& text, const Font&) const
{
    return {static_cast<int>(text.size()) * m_toolkit.charWidth, m_toolkit.lineHeight};
}

// Runs the paint callback on an empty canvas and replaces the last result, so painted never mixes
// two paints. Repaint only counts the request; a test must call this to see new content.
void FakeDrawnWindow::Paint()
{
    FakeCanvas canvas;
    if (m_onPaint)
        m_onPaint(canvas, clientSize);
    painted = std::move(canvas.drawn);
}

void FakeDrawnWindow::MovePointer(std::optional<Point> at)
{
    if (m_onPointer)
        m_onPointer(at);
}

void FakeDrawnWindow::Click(Point at)
{
    if (m_onClick)
        m_onClick(at);
}

void FakeDrawnWindow::Wheel(int steps)
{
    if (m_onWheel)
        m_onWheel(steps);
}

std::vector<std::string> FakeDrawnWindow::Texts() const
{
    std::vector<std::string> texts;
    for (const DrawnPrimitive& primitive : painted)
        if (primitive.kind == DrawnPrimitive::Kind::Text)
            texts.push_back(primitive.text);
    return texts;
}

// Toolkit

FakeToolkit::FakeToolkit() = default;
// The toolkit owns none of the parts in its lists. They must be destroyed before it, because their
// destructors remove themselves from those lists.
FakeToolkit::~FakeToolkit() = default;

void FakeToolkit::HideApplicationWindow()
{
    ++applicationWindowHides;
}

int FakeToolkit::Run()
{
    if (onRun)
        onRun();
    // Read after onRun has returned, so the callback can still set the exit code.
    return exitCode;
}

void FakeToolkit::Terminate()
{
    terminated = true;
    Log("terminate");
}

Point FakeToolkit::CursorPos() const
{
    // Reading the pointer is logged too, which lets a test check when a form asked for it; the log
    // is mutable so that this const method can write to it.
    Log("cursor " + ToString(cursor));
    return cursor;
}

// Gives the screen that holds the point, or else the nearest one; on equal distance the earlier in
// the list wins. An empty screen list throws.
ScreenArea FakeToolkit::ScreenAt(Point at) const
{
    // Squared distance from the point to each screen; 0 for the screen holding it.
    const auto distance = [at](const Rect& r) {
        // The right edge is exclusive: on a screen 1024 wide at 0, x 1023 is inside and 1030 is 7
        // away. With 768 high and y 800 the other part is 33, so the squared distance is 49 + 1089
        // = 1138.
        const long dx = at.x < r.left ? r.left - at.x : at.x >= r.left + r.width ? at.x - (r.left + r.width - 1) : 0;
        const long dy = at.y < r.top ? r.top - at.y : at.y >= r.top + r.height ? at.y - (r.top + r.height - 1) : 0;
        return dx * dx + dy * dy;
    };
    const ScreenArea* nearest = &screens.at(0);
    for (const ScreenArea& screen : screens)
        if (distance(screen.bounds) < distance(nearest->bounds))
            nearest = &screen;
    return *nearest;
}

// Adds a control's frame to its text size and ignores the font. With the defaults a button "OK" is
// 12 + 16 = 28 wide and 13 + 12 = 25 high. The time and date pickers ignore the given text and
// measure a fixed one, so their size does not depend on the value shown.
Size FakeToolkit::MeasureControl(DialogControl control, const std::string& text, const Font*) const
{
    const auto framed = [](Size text, Size frame) {
        return Size{text.width + frame.width, text.height + frame.height};
    };
    switch (control) {
    case DialogControl::EditBox:
        return framed(TextSize(text), editFrame);
    case DialogControl::TimePicker:
        return framed(TextSize(widestTime), pickerFrame);
    case DialogControl::Button:
        return framed(TextSize(text), buttonFrame);
    case DialogControl::DatePicker:
        return framed(TextSize("2026-12-31"), dateFrame);
    case DialogControl::ChoiceBox:
        return framed(TextSize(text), choiceFrame);
    case DialogControl::Label:
        break;
    }
    return TextSize(text);
}

void FakeToolkit::OpenAddress(const std::string& address)
{
    openedAddresses.push_back(address);
    Log("open " + address);
}

std::unique_ptr<PopupForm> FakeToolkit::CreatePopupForm()
{
    auto form = std::make_unique<FakePopupForm>(*this);
    forms.push_back(form.get());
    return form;
}

FakeLabel& FakeToolkit::LabelFor(const std::string& role) const
{
    return OneOfRole(labels, role, "label");
}

FakeTimer& FakeToolkit::TimerFor(const std::string& role) const
{
    return OneOfRole(timers, role, "timer");
}

std::unique_ptr<Timer> FakeToolkit::CreateTimer(const std::string& role)
{
    auto timer = std::make_unique<FakeTimer>(*this, role);
    timers.push_back(timer.get());
    return timer;
}

std::unique_ptr<TrayIcon> FakeToolkit::CreateTrayIcon()
{
    auto icon = std::make_unique<FakeTrayIcon>(*this);
    trayIcons.push_back(icon.get());
    return icon;
}

std::unique_ptr<PopupMenu> FakeToolkit::CreatePopupMenu()
{
    auto menu = std::make_unique<FakePopupMenu>(*this);
    menus.push_back(menu.get());
    return menu;
}

// The text is stored before the callback, so a handler that reads Text() sees the new one.
// SetText, the form's own way in, runs no callback.
void FakeFormEdit::Type(const std::string& typed)
{
    text = typed;
    if (m_onEdit)
        m_onEdit();
}

void FakeFormButton::Click()
{
    if (m_onClick)
        m_onClick();
}

void FakeFormDateField::Pick(CalendarDate picked)
{
    date = picked;
    if (m_onChange)
        m_onChange();
}

void FakeFormChoice::SetItems(const std::vector<std::string>& newItems)
{
    items = newItems;
    // New items select the first one, or -1 for an empty list, without running the change
    // callback; only Pick runs it.
    chosen = items.empty() ? -1 : 0;
}

bool FakeFormChoice::Pick(const std::string& item)
{
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i] == item) {
            chosen = static_cast<int>(i);
            if (m_onChange)
                m_onChange();
            return true;
        }
    }
    return false;
}

FakeFormWindow::~FakeFormWindow()
{
    Forget(m_toolkit.formWindows, this);
}

void FakeFormWindow::Show()
{
    visible = true;
    ++shows;
    m_toolkit.Log("formwindow.show " + title);
}

// Returns only when the window is closed, with no event loop: the queued answer plays the user's
// part inside this call.
void FakeFormWindow::ShowModal()
{
    visible = true;
    modal = true;
    ++shows;
    m_toolkit.Log("formwindow.modal " + title);
    // The snapshot is taken before the answer runs, so it holds the form as it opened, not as the
    // user left it.
    m_toolkit.modalShown.push_back(Shown());
    if (!m_toolkit.modalAnswers.empty()) {
        auto answer = std::move(m_toolkit.modalAnswers.front());
        // Removed from the queue before it runs, so a modal window opened from within the answer
        // takes the next one instead of the same one again.
        m_toolkit.modalAnswers.pop_front();
        answer(*this);
    }
    if (visible)
        Close();
}

void FakeFormWindow::Hide()
{
    visible = false;
    m_toolkit.Log("formwindow.hide " + title);
}

// Differs from Hide only in the log line, which tells a test whether the user or the form closed
// the window.
void FakeFormWindow::Close()
{
    visible = false;
    m_toolkit.Log("formwindow.close " + title);
}

bool FakeFormWindow::PressEnter()
{
    // The cast of a null pointer gives null, so a window without a default button takes the same
    // way out and returns false.
    auto* button = dynamic_cast<FakeFormButton*>(defaultButton);
    if (!button)
        return false;
    button->Click();
    return true;
}

bool FakeFormWindow::PressEscape()
{
    auto* button = dynamic_cast<FakeFormButton*>(cancelButton);
    // The cancel button goes first; the close key handler answers only when there is no such
    // button.
    if (!button && m_onCloseKey) {
        m_onCloseKey();
        return true;
    }
    if (!button)
        return false;
    button->Click();
    return true;
}

// Copies everything by value, so the result outlives the window and its controls. Date fields and
// choices are not part of it, and with several links the last one's hint is kept.
ShownForm FakeFormWindow::Shown() const
{
    ShownForm shown;
    shown.title = title;
    shown.clientSize = clientSize;
    for (const FakeLabel* label : labels) {
        shown.labels.push_back({label->caption, label->bounds, label->font});
        if (label->link)
            shown.linkHint = label->hint;
    }
    for (const FakeFormEdit* edit : edits)
        shown.edits.push_back({edit->text, edit->bounds, {}});
    for (const FakeFormButton* button : buttons)
        shown.buttons.push_back({button->text, button->bounds, button->font});
    for (const FakeFormTimeField* field : timeFields) {
        shown.times.push_back(field->time);
        shown.timeBounds.push_back(field->bounds);
    }
    for (const FakeFormFrame* frame : frames)
        shown.frames.push_back(frame->bounds);
    if (const auto* button = dynamic_cast<const FakeFormButton*>(defaultButton))
        shown.defaultButton = button->text;
    if (const auto* button = dynamic_cast<const FakeFormButton*>(cancelButton))
        shown.cancelButton = button->text;
    return shown;
}

FakeFormButton* FakeFormWindow::ButtonFor(const std::string& text) const
{
    for (FakeFormButton* button : buttons) {
        if (button->text == text)
            return button;
    }
    return nullptr;
}

// Makes a control, lists it in the window and gives it a callback that undoes both entries when it
// is destroyed. The callback holds the window and its list by reference, so the controls must be
// destroyed before the window.
template <typename Control>
std::unique_ptr<Control> FakeFormWindow::Made(std::vector<Control*>& list, const char* kind)
{
    auto control = std::make_unique<Control>();
    Control* made = control.get();
    list.push_back(made);
    placed.emplace_back(kind, &made->bounds);
    made->forget = [this, &list, made] {
        Forget(list, made);
        // The address of the control's bounds identifies its entry, as several entries share the
        // same kind name.
        std::erase_if(placed, [made](const auto& entry) { return entry.second == &made->bounds; });
    };
    return control;
}

std::unique_ptr<Label> FakeFormWindow::MadeLabel(bool link)
{
    // The empty role is never looked up: this label goes into the window's list and not the
    // toolkit's, so LabelFor cannot find it.
    auto label = std::make_unique<FakeLabel>(m_toolkit, "");
    FakeLabel* made = label.get();
    made->link = link;
    made->handCursor = link;
    labels.push_back(made);
    placed.emplace_back(link ? "link" : "label", &made->bounds);
    made->forget = [this, made] {
        Forget(labels, made);
        std::erase_if(placed, [made](const auto& entry) { return entry.second == &made->bounds; });
    };
    return label;
}

std::unique_ptr<Label> FakeFormWindow::CreateLabel()
{
    return MadeLabel(false);
}

std::unique_ptr<Label> FakeFormWindow::CreateLink()
{
    return MadeLabel(true);
}

std::unique_ptr<FormEdit> FakeFormWindow::CreateEdit()
{
    return Made(edits, "edit");
}

std::unique_ptr<FormButton> FakeFormWindow::CreateButton()
{
    return Made(buttons, "button");
}

std::unique_ptr<FormDateField> FakeFormWindow::CreateDateField()
{
    return Made(dateFields, "date field");
}

std::unique_ptr<FormChoice> FakeFormWindow::CreateChoice()
{
    return Made(choices, "choice");
}

std::unique_ptr<FormTimeField> FakeFormWindow::CreateTimeField()
{
    return Made(timeFields, "time field");
}

std::unique_ptr<FormFrame> FakeFormWindow::CreateFrame(FrameStyle style)
{
    // Not built by Made, which passes no constructor argument and would also add the frame to
    // placed.
    auto frame = std::make_unique<FakeFormFrame>(style);
    FakeFormFrame* made = frame.get();
    frames.push_back(made);
    made->forget = [this, made] { Forget(frames, made); };
    return frame;
}

std::unique_ptr<FormWindow> FakeToolkit::CreateFormWindow()
{
    auto window = std::make_unique<FakeFormWindow>(*this);
    formWindows.push_back(window.get());
    return window;
}

void FakeToolkit::CopyText(const std::string& text)
{
    copied.push_back(text);
    Log("copy " + text);
}

bool FakeToolkit::AnswerLaterStarts(const std::string& name, std::function<void()> onLaterStart)
{
    // Without a channel the call fails and leaves any earlier name and callback in place.
    if (!laterStartChannel)
        return false;
    answeringAs = name;
    this->onLaterStart = std::move(onLaterStart);
    return true;
}

bool FakeToolkit::AskRunningProgram(const std::string& name)
{
    if (!onLaterStart || name != answeringAs)
        return false;
    Log("later start");
    onLaterStart();
    return true;
}

std::unique_ptr<DrawnWindow> FakeToolkit::CreateDrawnWindow()
{
    auto window = std::make_unique<FakeDrawnWindow>(*this);
    drawnWindows.push_back(window.get());
    return window;
}

void FakeToolkit::RunInBackground(std::function<void()> work, std::function<void()> done)
{
    m_background.emplace_back(std::move(work), std::move(done));
    Log("background");
}

// Runs on the caller's thread until the queue is empty. Jobs queued by a work or done part run in
// the same call and are counted too.
int FakeToolkit::RunBackgroundWork()
{
    int count = 0;
    while (!m_background.empty()) {
        auto job = std::move(m_background.front());
        // Taken out before it runs, so BackgroundWaiting called from the job counts only the
        // others.
        m_background.pop_front();
        job.first();
        job.second();
        ++count;
    }
    return count;
}

std::optional<std::string> FakeToolkit::AskSaveFile(const SaveFileRequest& request)
{
    saveRequests.push_back(request);
    Log("save dialog " + request.suggestedName);
    // Running out of answers means cancelled, the same as a queued empty answer.
    if (saveAnswers.empty())
        return std::nullopt;
    std::optional<std::string> answer = saveAnswers.front();
    saveAnswers.erase(saveAnswers.begin());
    return answer;
}

void FakeToolkit::ShowMessage(const std::string& text, MessageKind kind)
{
    messages.push_back(text);
    messageKinds.push_back(kind);
    Log("message " + text);
}

void FakeToolkit::ShowErrorReport(const std::string& text)
{
    errorReports.push_back(text);
    Log("error " + text);
}

void FakeToolkit::ClickTray(TrayMouse event, Point pointer)
{
    // The pointer moves first, so a handler that asks CursorPos gets the same point as the click
    // reports.
    cursor = pointer;
    Tray().Mouse(event, pointer);
}

void FakeToolkit::ClickTrayWithoutPosition(TrayMouse event)
{
    Tray().Mouse(event, std::nullopt);
}

// Moves the clock from one due tick to the next up to the end time. With intervals of 400 and 1000
// both enabled at 0, advancing by 1000 ticks at 400, 800 and 1000, and the first timer is then due
// at 1200.
void FakeToolkit::AdvanceTime(long milliseconds)
{
    const long end = m_now + milliseconds;
    for (;;) {
        // Searched afresh after each tick, because a callback may create, stop or destroy timers.
        // When two are due together, the one created first ticks first.
        FakeTimer* next = nullptr;
        for (FakeTimer* timer : timers)
            if (timer->m_enabled && timer->m_due <= end && (!next || timer->m_due < next->m_due))
                next = timer;
        if (!next)
            break;
        m_now = next->m_due;
        // Set before the callback, so a new interval chosen in it overrides this due time. The
        // minimum of 1 keeps a timer with interval 0 from being due at the same moment forever.
        next->m_due = m_now + std::max(next->m_interval, 1);
        next->Tick();
    }
    m_now = end;
}

}  // namespace pelivar::test

namespace pelivar {

// Gives a program linked with this back end the fake toolkit; the command line arguments are
// ignored.
std::unique_ptr<Toolkit> MakeToolkit(int&, char**)
{
    return std::make_unique<test::FakeToolkit>();
}

}  // namespace pelivar
