// The Qt back end's rules that the fake toolkit cannot show: the choice of display, the
// labels' plain text and natural size, the options dialog's round trip of its values and its
// keys, and the History window's painting and worker.

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <QScreen>
#include <QGuiApplication>
#include <QFontMetrics>
#include <QPalette>
#include <QStyleFactory>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>
#include <QRegularExpression>

#include <cmath>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/DateTime.h"
#include "engine/ScopeExit.h"
#include "engine/Translation.h"
#include "ui/AboutBox.h"
#include "ui/history/HistoryWindow.h"
#include "platform/qt/QtDisplayCheck.h"
#include "platform/qt/QtDrawnWindow.h"
#include "ui/history/ChartStyle.h"
#include "platform/qt/QtLabel.h"
#include "platform/qt/QtFormWindow.h"
#include "platform/qt/QtPopupForm.h"
#include "platform/qt/QtToolkit.h"
#include "ui/ModalResult.h"
#include "ui/OptionsDialog.h"
#include "ui/TrayProgram.h"
#include "tests/fake/FakePlatform.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestSupport.h"

namespace pelivar {
namespace {

using test::ScopedEnv;

// One environment for PrepareDisplay and the outcome it must have. An empty optional stands for a
// variable that is not set.
struct DisplayCase {
    const char* name;
    std::optional<std::string> qpa;
    std::optional<std::string> wayland;
    std::optional<std::string> display;
    // QT_QPA_PLATFORM as it must stand after the call, so it differs from qpa where PrepareDisplay
    // makes the choice itself.
    std::optional<std::string> expectedQpa;
    const char* expectedProblem;  // nullptr: Qt may start
};

// In the second row PrepareDisplay turns an unset platform into xcb and still reports a problem,
// since DISPLAY is missing. A platform that is already set is kept. The last two rows have no
// DISPLAY either but expect no problem, because neither offscreen nor wayland needs an X server.
const DisplayCase displayCases[] = {
    {"no display at all", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
     "no graphical display (DISPLAY is not set)"},
    {"Wayland session asks for X11", std::nullopt, "wayland-0", std::nullopt, "xcb",
     "no graphical display (DISPLAY is not set)"},
    {"X11 chosen by the user", "xcb", std::nullopt, std::nullopt, "xcb", "no graphical display (DISPLAY is not set)"},
    {"an X server nobody runs", std::nullopt, std::nullopt, ":4095", std::nullopt,
     "cannot connect to the graphical display \":4095\""},
    {"offscreen chosen by the user", "offscreen", std::nullopt, std::nullopt, "offscreen", nullptr},
    {"Wayland chosen by the user", "wayland", "wayland-0", std::nullopt, "wayland", nullptr},
};

TEST(QtDisplayCheckTest, ChoosesThePlatformAndNamesTheProblem)
{
    for (const DisplayCase& c : displayCases) {
        SCOPED_TRACE(c.name);
        // The three variables must be in place before PrepareDisplay runs. Their guards live to
        // the end of the pass, so the getenv below still reads what PrepareDisplay left.
        ScopedEnv qpa("QT_QPA_PLATFORM", c.qpa);
        ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
        ScopedEnv display("DISPLAY", c.display);
        const std::optional<std::string> problem = PrepareDisplay();
        const char* chosen = std::getenv("QT_QPA_PLATFORM");
        // getenv gives null for an unset variable, and a std::string must not be built from null,
        // so that case becomes an empty optional first.
        EXPECT_EQ(chosen ? std::optional<std::string>(chosen) : std::nullopt, c.expectedQpa);
        if (c.expectedProblem) {
            ASSERT_TRUE(problem.has_value());
            // rfind with position 0 can match at the start alone, which makes this a prefix check:
            // the message may go on after the expected words.
            EXPECT_EQ(problem->rfind(c.expectedProblem, 0), 0u) << *problem;
        } else {
            EXPECT_FALSE(problem.has_value()) << *problem;
        }
    }
}

// One toolkit, and with it the application object, for the widget tests, on the offscreen
// platform CTest sets.
class QtWidgetTest : public ::testing::Test {
protected:
    // GoogleTest runs this once per suite name, and the aliases below, such as QtLabelTest, name
    // suites of their own, so the toolkit is made and destroyed anew for each of them.
    static void SetUpTestSuite()
    {
        // QApplication goes on using argc and argv for as long as it lives, and the toolkit
        // outlives this function, so they are static.
        static int argc = 1;
        static char name[] = "qt_tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            s_toolkit = std::make_unique<QtToolkit>(argc, argv);
    }
    // Qt allows one application object at a time, so this one has to go before the next suite, or
    // the History test at the end, makes its own.
    static void TearDownTestSuite() { s_toolkit.reset(); }

    static QtToolkit& Kit() { return *s_toolkit; }

private:
    static inline std::unique_ptr<QtToolkit> s_toolkit;
};

using QtLabelTest = QtWidgetTest;

// The font is the same in every call, so two sizes differ by their captions alone.
Size NaturalSizeOf(const std::string& caption)
{
    // Declared before the label so that it is destroyed after it; a parent that went first would
    // delete the label, which lives on the stack.
    QWidget parent;
    QtLabel label(&parent, nullptr);
    label.SetFont({"MS Sans Serif", 11, true, false});
    label.SetCaption(caption);
    return label.NaturalSize();
}

TEST_F(QtLabelTest, NaturalSizeIsTheWidestLineByAllLines)
{
    const Size one = NaturalSizeOf("Exchange rates (RON):");
    const Size two = NaturalSizeOf("Exchange rates (RON):\r\n1 EUR= 4.9771");
    ASSERT_GT(one.width, 0);
    ASSERT_GT(one.height, 0);
    EXPECT_EQ(two.width, one.width) << "the shorter second line does not widen the label";
    EXPECT_GT(two.height, one.height);

    // Two captions that must measure the same in width and height. In the last pair the longest
    // line comes second in one and first in the other, so a width taken from a fixed line would
    // fail.
    struct Same {
        const char* a;
        const char* b;
        const char* why;
    } sameSizes[] = {
        {"A\r\nB", "A\nB", "a lone line feed breaks like CR LF"},
        {"A\r\nB\r\n", "A\r\nB", "a break at the very end starts no line"},
        {"short\r\nmuch longer line", "much longer line\r\nx", "the widest line sets the width"},
    };
    for (const Same& s : sameSizes) {
        SCOPED_TRACE(s.why);
        const Size a = NaturalSizeOf(s.a);
        const Size b = NaturalSizeOf(s.b);
        EXPECT_EQ(a.width, b.width);
        EXPECT_EQ(a.height, b.height);
    }
    // Both captions have three lines. Widths are left out because B and C need not be equally
    // wide.
    EXPECT_EQ(NaturalSizeOf("A\r\n\r\nB").height, NaturalSizeOf("A\r\nB\r\nC").height) << "empty lines count";
}

TEST_F(QtLabelTest, CaptionIsNeverReadAsMarkup)
{
    QWidget parent;
    QtLabel label(&parent, nullptr);
    label.SetCaption("<b>EUR</b> &amp;");
    // Qt's default, AutoText, would take this caption for rich text and show EUR in bold without
    // the tags.
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_EQ(label.text(), QString("<b>EUR</b> &amp;"));
    // The width of all 16 characters, tags and entity included, not of the shorter text they would
    // show as markup.
    EXPECT_EQ(label.NaturalSize().width, QFontMetrics(label.font()).horizontalAdvance("<b>EUR</b> &amp;"));
}

TEST_F(QtLabelTest, BoundsAreInsideTheInnerBorder)
{
    QtPopupForm form;
    std::unique_ptr<Label> link = form.CreateLabel("link");
    form.SetInnerBorder(2);  // after the label was made: the label still follows it
    link->SetBounds({0, 24, 57, 25});
    // The border of 2 moves the corner from (0, 24) to (2, 26); the size stays 57 by 25.
    EXPECT_EQ(dynamic_cast<QtLabel&>(*link).geometry(), QRect(2, 26, 57, 25));

    // Off the screen, exactly as asked: nothing moves the pop-up back.
    form.SetBounds({-70, 545, 150, 145});
    EXPECT_EQ(form.geometry(), QRect(-70, 545, 150, 145));
}

// The pop-up comes to lie over the tray icon as it slides there: a right press on it or on its
// labels reaches the program, and a left click on a label is still the label's.
TEST_F(QtLabelTest, ARightPressOnThePopupOrItsLabelsReachesTheProgram)
{
    QtPopupForm form;
    form.SetInnerBorder(2);
    std::unique_ptr<Label> rates = form.CreateLabel("rates");
    rates->SetBounds({0, 0, 100, 40});
    int clicks = 0;
    rates->SetOnClick([&] { ++clicks; });
    std::vector<QPoint> presses;
    form.SetOnRightButtonDown([&](Point at) { presses.emplace_back(at.x, at.y); });
    form.SetBounds({300, 200, 104, 44});
    form.Show();
    const auto click = [](QWidget& widget, QPoint at, Qt::MouseButton button) {
        QMouseEvent press(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), button, button, Qt::NoModifier);
        QApplication::sendEvent(&widget, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, widget.mapToGlobal(at), button, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(&widget, &release);
        QApplication::processEvents();
    };
    auto& label = dynamic_cast<QtLabel&>(*rates);
    click(label, {10, 10}, Qt::RightButton);
    click(form, {1, 43}, Qt::RightButton);
    EXPECT_EQ(presses, (std::vector<QPoint>{QPoint(312, 212), QPoint(301, 243)}));
    EXPECT_EQ(clicks, 0);
    click(label, {10, 10}, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(presses.size(), 2u);
}

using QtOptionsDialogTest = QtWidgetTest;

// The form window shown with this title, once the event loop runs.
QtFormWindow* ShownForm(const QString& title)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowTitle() == title)
            if (auto* form = dynamic_cast<QtFormWindow*>(window))
                return form;
    }
    return nullptr;
}

// Plays the user once the form with this title is up; a form the user leaves open is closed.
void WithUser(const QString& title, std::function<void(QtFormWindow&)> user)
{
    QTimer::singleShot(0, [title, user = std::move(user)] {
        QtFormWindow* form = ShownForm(title);
        ASSERT_NE(form, nullptr) << title.toStdString() << " is not shown";
        user(*form);
        if (form->isVisible())
            form->close();
    });
}

QPushButton* ButtonOf(QWidget& form, const QString& text)
{
    for (QPushButton* button : form.findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

TEST_F(QtOptionsDialogTest, OkGivesBackWhatItShowsAndCancelNothing)
{
    const double second = 1.0 / 86400;
    struct Case {
        const char* currencies;
        double timeOfDay;
        double expected;
    } cases[] = {
        {"EUR,USD", 13 * 3600 * second + 30 * 60 * second + 2 * second, 48602 * second},
        {"", 0, 0},
        {"eur, usd", 86399 * second, 86399 * second},
        {"GBP", 45000.5, 0.5},  // a date part is dropped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currencies);
        OptionsDialog dialog(Kit());
        dialog.currencies = c.currencies;
        dialog.SetTime(c.timeOfDay);
        WithUser("Options", [](QtFormWindow& form) {
            // The written size is the least; the layout gives the window its size.
            EXPECT_GE(form.width(), 297);
            EXPECT_GE(form.height(), 156);
            EXPECT_EQ(form.minimumSize(), form.maximumSize());
            ASSERT_NE(ButtonOf(form, "OK"), nullptr);
            ButtonOf(form, "OK")->click();
        });
        EXPECT_EQ(dialog.ShowModal(), ModalResult::Ok);
        EXPECT_EQ(dialog.currencies, c.currencies);
        EXPECT_NEAR(TimeOfDay(dialog.refreshTime), c.expected, 0.001 * second);

        OptionsDialog again(Kit());
        again.currencies = c.currencies;
        WithUser("Options", [](QtFormWindow& form) {
            form.findChild<QLineEdit*>()->setText("CHF");
            ButtonOf(form, "Cancel")->click();
        });
        EXPECT_EQ(again.ShowModal(), ModalResult::Cancel);
        EXPECT_EQ(again.currencies, c.currencies);
    }
}

TEST_F(QtOptionsDialogTest, TimePickerShowsSeconds)
{
    OptionsDialog dialog(Kit());
    dialog.currencies = "EUR";
    dialog.SetTime(0.5);
    bool seen = false;
    WithUser("Options", [&](QtFormWindow& form) {
        seen = true;
        auto* picker = form.findChild<QTimeEdit*>();
        ASSERT_NE(picker, nullptr);
        EXPECT_TRUE(picker->displayFormat().contains('s')) << picker->displayFormat().toStdString();
        EXPECT_EQ(picker->time(), QTime(12, 0, 0));
    });
    dialog.ShowModal();
    EXPECT_TRUE(seen);
}

// In Romanian the time is written in 24 hours whatever the system's own form (qt_tests.languages
// runs it under LC_TIME=en_US, whose form has AM and PM).
TEST_F(QtOptionsDialogTest, InRomanianTheTimePickerShows24Hours)
{
    UseLanguage(Language::Romanian);
    const ScopeExit english([] { UseLanguage(Language::English); });
    OptionsDialog dialog(Kit());
    dialog.currencies = "EUR";
    dialog.SetTime(13.0 / 24 + 30.0 / (24 * 60));
    bool seen = false;
    WithUser(QString::fromUtf8("Op\xc8\x9biuni"), [&](QtFormWindow& form) {
        seen = true;
        auto* picker = form.findChild<QTimeEdit*>();
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->displayFormat().toStdString(), "HH:mm:ss");
        EXPECT_EQ(picker->findChild<QLineEdit*>()->text().toStdString(), "13:30:00");
    });
    dialog.ShowModal();
    EXPECT_TRUE(seen);
}

// The edit box has the focus as the dialog comes up; Enter there is OK, Esc is Cancel, and the
// about box closes on either.
TEST_F(QtOptionsDialogTest, EnterIsOkAndEscIsCancel)
{
    struct Case {
        const char* name;
        int key;
        ModalResult result;
    } cases[] = {{"Enter", Qt::Key_Return, ModalResult::Ok}, {"Esc", Qt::Key_Escape, ModalResult::Cancel}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OptionsDialog dialog(Kit());
        dialog.currencies = "EUR";
        WithUser("Options", [&c](QtFormWindow& form) {
            auto* edit = qobject_cast<QLineEdit*>(form.focusWidget());
            ASSERT_NE(edit, nullptr) << "the edit box has the focus";
            edit->setText("huf");
            QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
            QApplication::sendEvent(edit, &press);
            EXPECT_FALSE(form.isVisible());
        });
        EXPECT_EQ(dialog.ShowModal(), c.result);
        EXPECT_EQ(dialog.currencies, c.result == ModalResult::Ok ? "huf" : "EUR");

        AboutBox box(Kit());
        WithUser("About", [&c](QtFormWindow& form) {
            QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
            QApplication::sendEvent(form.focusWidget() ? form.focusWidget() : &form, &press);
            EXPECT_FALSE(form.isVisible());
        });
        box.ShowModal();
    }
}

using QtDrawnWindowTest = QtWidgetTest;

// The wheel in whole notches, also from a touchpad's small steps; a window larger than the
// screen opens inside its available area.
TEST_F(QtDrawnWindowTest, WheelNotchesAndAPlaceInsideTheScreen)
{
    QtDrawnWindow window;
    std::vector<int> wheeled;
    window.SetOnWheel([&](int steps) { wheeled.push_back(steps); });
    // A wheel event counts in eighths of a degree. A usual notch is 15 degrees, so 120 of them.
    auto turn = [&](int eighths) {
        QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, eighths), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&window, &event);
    };
    turn(-240);
    turn(60);
    turn(60);
    // -240 is two notches at once. The first 60 must cause no call, not even one with 0, and must
    // be remembered, so that the second 60 completes 120 and reports 1.
    EXPECT_EQ(wheeled, (std::vector<int>{-2, 1}));

    window.SetClientSize({5000, 5000});
    window.Show();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // geometry() leaves out the window frame, so this checks the client area and not the title
    // bar.
    EXPECT_TRUE(area.contains(window.geometry())) << window.geometry().width() << "x" << window.geometry().height();
    window.hide();

    // Shown small, then grown: it stays on the screen.
    QtDrawnWindow grown;
    grown.SetClientSize({300, 200});
    grown.Show();
    // Show has already placed the window, so the change of size must itself bring it back inside
    // the screen.
    grown.SetClientSize({5000, 5000});
    EXPECT_TRUE(area.contains(grown.geometry())) << grown.geometry().width() << "x" << grown.geometry().height();
    grown.hide();
}

using QtDialogLayoutTest = QtWidgetTest;

// A control as a person reads it: where it lies in the dialog and whether its whole text shows.
struct ShownControl {
    QString name;
    // Relative to the dialog even for nested controls, so that the rectangles can be compared with
    // one another.
    QRect bounds;  // in the dialog's client area
    bool wholeText;
};

// Whether a line edit shows its whole text: with the cursor at the end it has not scrolled
// (its cursor stands as far from the start as the text is wide) and the cursor is inside it.
bool ShowsWholeText(QLineEdit& edit)
{
    // Asked through the input method query because QLineEdit's own cursorRect() is protected.
    const auto cursor = [&edit] { return edit.inputMethodQuery(Qt::ImCursorRectangle).toRect(); };
    edit.setCursorPosition(0);
    edit.grab();  // the scroll position is worked out when it paints
    const int start = cursor().center().x();
    edit.end(false);
    edit.grab();
    const QRect end = cursor();
    const int advance = edit.fontMetrics().horizontalAdvance(edit.text());
    return end.center().x() - start >= advance - 1 && end.right() <= edit.rect().right();
}

std::vector<ShownControl> ShownControls(QWidget& dialog)
{
    std::vector<ShownControl> shown;
    // A widget's own position is relative to its direct parent, so it is mapped to the dialog
    // first.
    const auto bounds = [&dialog](QWidget* w) { return QRect(w->mapTo(&dialog, QPoint(0, 0)), w->size()); };
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        const QFontMetrics metrics = label->fontMetrics();
        // Measures the caption as a single line against contentsRect, the room left inside the
        // label's frame and margins.
        shown.push_back({label->text(), bounds(label),
                         metrics.horizontalAdvance(label->text()) <= label->contentsRect().width() &&
                             metrics.height() <= label->contentsRect().height()});
    }
    // Asks for 4 pixels more than the text, so a caption 50 wide needs a button at least 54 wide.
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        shown.push_back({button->text(), bounds(button),
                         button->fontMetrics().horizontalAdvance(button->text()) + 4 <= button->width()});
    for (QTimeEdit* picker : dialog.findChildren<QTimeEdit*>()) {
        // Its widest time in the user's format: 12-hour formats end in "PM".
        picker->setTime(QTime(23, 59, 59));
        // The picker shows its time in a line edit of its own, and that is where a cut would
        // happen. The picker keeps 23:59:59 afterwards.
        auto* text = picker->findChild<QLineEdit*>();
        shown.push_back({QStringLiteral("time picker ") + text->text(), bounds(picker), ShowsWholeText(*text)});
    }
    // findChildren also returns the line edit inside each time picker. Listed by itself it would
    // overlap its picker and fail the overlap check in ExpectReadable.
    for (QLineEdit* edit : dialog.findChildren<QLineEdit*>())
        if (!qobject_cast<QTimeEdit*>(edit->parentWidget()))
            shown.push_back({QStringLiteral("edit box ") + edit->text(), bounds(edit), ShowsWholeText(*edit)});
    return shown;
}

void ExpectReadable(QWidget& dialog)
{
    dialog.show();
    const std::vector<ShownControl> shown = ShownControls(dialog);
    // The point size in the file name keeps the pictures of the two font scales apart. The grab
    // comes after ShownControls, so the picker appears at 23:59:59.
    if (const char* shots = std::getenv("PELIVAR_SCREENSHOTS"))
        dialog.grab().save(QString::fromUtf8(shots) + QLatin1Char('/') + dialog.windowTitle() +
                           QString::number(QApplication::font().pointSizeF()) + QStringLiteral(".png"));
    // An empty list would pass the loop below without checking a thing. A failure here leaves this
    // function but not the test that called it.
    ASSERT_FALSE(shown.empty());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const ShownControl& c = shown[i];
        const std::string name = c.name.toStdString();
        EXPECT_TRUE(c.wholeText) << name << " cuts its text";
        EXPECT_TRUE(dialog.rect().contains(c.bounds)) << name << " lies outside the client area";
        // Starting at i + 1 takes each pair once and never compares a control with itself.
        // Controls that merely touch do not intersect.
        for (std::size_t j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(c.bounds.intersects(shown[j].bounds)) << name << " overlaps " << shown[j].name.toStdString();
    }
    dialog.hide();
}

// The system font, and one 1.5 times larger.
TEST_F(QtDialogLayoutTest, DialogsShowTheirWholeTextInTheSystemFont)
{
    const QFont systemFont = QApplication::font();
    for (double scale : {1.0, 1.5}) {
        SCOPED_TRACE(scale);
        QFont font = systemFont;
        font.setPointSizeF(systemFont.pointSizeF() * scale);
        QApplication::setFont(font);

        OptionsDialog options(Kit());
        options.currencies = "EUR,USD,HUF";
        options.SetTime(0.5);
        WithUser("Options", [](QtFormWindow& form) { ExpectReadable(form); });
        options.ShowModal();
        AboutBox about(Kit());
        WithUser("About", [](QtFormWindow& form) { ExpectReadable(form); });
        about.ShowModal();
    }
    QApplication::setFont(systemFont);
}

// What the written pixel sizes give with this system's fonts: the check above must see it.
TEST_F(QtDialogLayoutTest, WrittenSizesCutTheText)
{
    QFont font = QApplication::font();
    const QFont systemFont = font;
    font.setPointSizeF(font.pointSizeF() * 1.5);
    QApplication::setFont(font);
    std::unique_ptr<FormWindow> form = Kit().CreateFormWindow();
    form->SetClientSize({297, 156});
    std::unique_ptr<Label> currenciesLabel = form->CreateLabel();
    currenciesLabel->SetCaption("Currencies:");
    currenciesLabel->SetBounds({24, 26, 53, 13});
    std::unique_ptr<Label> timeLabel = form->CreateLabel();
    timeLabel->SetCaption("Refresh schedule (daily):");
    timeLabel->SetBounds({24, 60, 116, 13});
    std::unique_ptr<FormEdit> edit = form->CreateEdit();
    edit->SetText("EUR,USD,HUF");
    edit->SetBounds({144, 22, 129, 21});
    std::unique_ptr<FormTimeField> time = form->CreateTimeField();
    time->SetBounds({144, 56, 81, 21});
    std::unique_ptr<FormButton> ok = form->CreateButton();
    ok->SetText("OK");
    ok->SetBounds({36, 118, 75, 25});
    auto& window = dynamic_cast<QtFormWindow&>(*form);
    window.show();
    const std::vector<ShownControl> shown = ShownControls(window);
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const ShownControl& c) { return !c.wholeText; }));
    window.hide();
    QApplication::setFont(systemFont);
}

}  // namespace
}  // namespace pelivar

namespace pelivar {
namespace {

// The History window on Qt: the charts painted with QPainter, and a worker's result handed back
// to the user-interface thread.
class SmoothHistory : public HistorySource {
public:
    double Today() override { return 46371; }  // 2026-12-15
    bool CurrenciesChosen() override { return true; }
    RatesHistory Stored(double firstDay, double lastDay) override
    {
        RatesHistory history;
        // Runs backwards, so the dates come out newest first.
        for (double day = lastDay; day >= firstDay; --day)
            if (static_cast<long>(day) % 7 >= 2)  // weekdays
                history.dates.push_back(day);
        const char* codes[] = {"EUR", "USD", "XAU"};
        const double levels[] = {4.97, 4.30, 601.0};
        for (int c = 0; c < 3; ++c) {
            HistoryColumn column{codes[c], 1, codes[c], {}};
            for (double day : history.dates) {
                // Swings by at most 0.4 percent around the level, so EUR stays between about 4.95
                // and 4.99. Adding c shifts the three waves against each other.
                const double value = levels[c] * (1 + 0.004 * std::sin(day / 3.0 + c));
                char text[32];
                std::snprintf(text, sizeof text, "%.4f", value);
                // USD has no rate on one day: a gap.
                const bool gap = c == 1 && day == lastDay - 8;
                // The gap still takes a place in cells, which keeps them in step with dates. If
                // lastDay is 46371 it falls on 46363, remainder 2, a Monday, so the day is in the
                // list.
                column.cells.push_back(gap ? std::nullopt : std::optional<HistoryCell>(HistoryCell{text, value, 1}));
            }
            history.columns.push_back(column);
        }
        return history;
    }
    std::function<HistoryFetch()> FetchJob(double, double) override
    {
        // Runs on the worker and writes to this object, so the source must outlive the job.
        return [this] {
            workThread = std::this_thread::get_id();
            // 2026 is handed over as a year that failed, which the window must report with
            // HistoryYearsFailedText.
            return HistoryFetch{{}, {2026}, {}};
        };
    }
    std::thread::id workThread;
};

// A failed fetch with no yearly document stored: only the daily document's fixing of EUR, and
// nothing for USD.
class OnlyTheDailyDocument : public HistorySource {
public:
    double Today() override { return 46371; }  // 2026-12-15
    bool CurrenciesChosen() override { return true; }
    RatesHistory Stored(double, double) override
    {
        RatesHistory history;
        history.dates = {46371};
        history.columns = {{"EUR", 1, "EUR", {HistoryCell{"5.3019", 5.3019, 1}}}, {"USD", 1, "USD", {std::nullopt}}};
        return history;
    }
    std::function<HistoryFetch()> FetchJob(double, double) override
    {
        return [] { return HistoryFetch{{}, {2026}, {}}; };
    }
};

// The real pop-up on Qt in each language, its screenshots kept to be looked at: the rates with
// the language's decimal mark, the date as the language writes it, the whole text inside.
TEST(QtPopupTest, ThePopupInEachLanguage)
{
    int argc = 1;
    char name[] = "qt_tests";
    char* argv[] = {name, nullptr};
    QtToolkit toolkit(argc, argv);
    toolkit.SetTitle("Pelivar");
    test::TempFolder home;
    // Before the refresh time of the document's own day: nothing is fetched.
    test::FakePlatform fakes{home.Path(), EncodeDate(2026, 12, 15) + EncodeTime(10, 0, 0)};
    const std::string folder = home.Path() + fakes.folders.PathSeparator() + "Pelivar";
    fakes.folders.CreateFolder(folder);
    test::WriteBytes(folder + fakes.folders.PathSeparator() + "exval.ini", "[options]\ncurrency=EUR,USD,HUF\n");
    test::WriteBytes(folder + fakes.folders.PathSeparator() + "exrate.xml",
                     test::RatesDocument("2026-12-15",
                                         "<Rate currency=\"EUR\">5.0960</Rate>"
                                         "<Rate currency=\"HUF\" multiplier=\"100\">1.3420</Rate>"
                                         "<Rate currency=\"USD\">4.3800</Rate>"));
    const ScopeExit english([] { UseLanguage(Language::English); });
    const struct {
        Language language;
        const char* shot;
        QString caption;
    } cases[] = {
        {Language::English, "qt-popup-en",
         "Exchange rates (RON):\n   1 EUR= 5.0960\n100 HUF= 1.3420\n   1 USD= 4.3800\n\nDate: 2026-12-15"},
        {Language::Romanian, "qt-popup-ro",
         QString::fromUtf8("Cursuri de referin\xc8\x9b\xc4\x83 (RON):\n   1 EUR= 5,0960\n100 HUF= 1,3420\n   1 USD= "
                           "4,3800\n\nData: 15.12.2026")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shot);
        UseLanguage(c.language);
        TrayProgram program(toolkit, fakes.platform);
        program.TrayIconMessage(TrayMouse::LeftButtonDown, Point{600, 500});
        QApplication::processEvents();
        QtPopupForm* popup = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* form = dynamic_cast<QtPopupForm*>(top); form && form->isVisible())
                popup = form;
        ASSERT_NE(popup, nullptr);
        const QtLabel* rates = nullptr;
        for (const QtLabel* label : popup->findChildren<QtLabel*>())
            if (label->text().startsWith(c.caption.left(8)))
                rates = label;
        ASSERT_NE(rates, nullptr);
        EXPECT_EQ(rates->text().trimmed().replace(QStringLiteral("\r\n"), QStringLiteral("\n")).toStdString(),
                  c.caption.toStdString());
        // Every line whole inside the label.
        for (const QString& line : rates->text().split(QRegularExpression(QStringLiteral("\r?\n"))))
            EXPECT_LE(rates->fontMetrics().horizontalAdvance(line), rates->width()) << line.toStdString();
        if (const char* shots = std::getenv("PELIVAR_SCREENSHOTS")) {
            QDir().mkpath(shots);
            popup->grab().save(QString(shots) + "/" + c.shot + ".png");
        }
        program.Shutdown();
    }
}

// The window in each language, its screenshots kept to be looked at: the figures, the scale
// and the readout with the language's decimal mark, its months on the time axis, its status.
TEST(QtHistoryWindowTest, EachLanguageWritesItsNumbersDatesAndMonths)
{
    int argc = 1;
    char name[] = "qt_tests";
    char* argv[] = {name, nullptr};
    QtToolkit toolkit(argc, argv);
    toolkit.SetTitle("pelivar");
    const ScopeExit english([] { UseLanguage(Language::English); });
    const struct {
        Language language;
        const char* shot;
        QString title;
    } cases[] = {{Language::English, "qt-history-en", "pelivar - History"},
                 {Language::Romanian, "qt-history-ro", "pelivar - Istoric"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shot);
        UseLanguage(c.language);
        SmoothHistory source;
        HistoryWindow window(toolkit, source);
        window.Open();
        window.ChooseRange(HistoryRange::ThreeMonths);
        QWidget* widget = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->windowTitle() == c.title)
                widget = top;
        ASSERT_NE(widget, nullptr);
        QElapsedTimer waited;
        waited.start();
        while (window.Status() != HistoryYearsFailedText({2026}) && waited.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(window.Status(), HistoryYearsFailedText({2026}));
        // The readout of a fixing under the pointer, in the middle of the first chart.
        QMouseEvent move(QEvent::MouseMove, QPointF(widget->width() / 2, 120),
                         widget->mapToGlobal(QPointF(widget->width() / 2, 120)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
        QApplication::processEvents();
        if (const char* folder = std::getenv("PELIVAR_SCREENSHOTS")) {
            QDir().mkpath(folder);
            widget->grab().save(QString(folder) + "/" + c.shot + ".png");
        }
    }
}

TEST(QtHistoryWindowTest, WithNothingStoredButOneFixingTheChartsSaySoAndDrawNoDot)
{
    int argc = 1;
    char name[] = "qt_tests";
    char* argv[] = {name, nullptr};
    QtToolkit toolkit(argc, argv);
    toolkit.SetTitle("pelivar");
    OnlyTheDailyDocument source;
    HistoryWindow window(toolkit, source);
    window.Open();
    QWidget* widget = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowTitle() == "pelivar - History")
            widget = top;
    ASSERT_NE(widget, nullptr);
    QElapsedTimer waited;
    waited.start();
    while ((window.Status().empty() || window.Status() == FetchingNewestRatesText()) && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(window.Status(), HistoryYearsFailedText({2026}));
    const QImage image = widget->grab().toImage();
    if (const char* folder = std::getenv("PELIVAR_SCREENSHOTS")) {
        QDir().mkpath(folder);
        image.save(QString(folder) + "/qt-history-one-fixing.png");
    }
    // Under the top bar (34 pixels; the chosen range's button is in the series' colour): no
    // line and no dot.
    int series = 0;
    for (int y = 34 * image.devicePixelRatio(); y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            series += image.pixelColor(x, y) == QColor(0, 90, 170);
    EXPECT_EQ(series, 0);
}

TEST(QtHistoryWindowTest, ChartsArePaintedWholeAndTheFetchComesBackOnTheInterfaceThread)
{
    int argc = 1;
    char name[] = "qt_tests";
    char* argv[] = {name, nullptr};
    QtToolkit toolkit(argc, argv);
    toolkit.SetTitle("pelivar");
    SmoothHistory source;
    HistoryWindow window(toolkit, source);
    window.Open();
    QWidget* widget = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowTitle() == "pelivar - History")
            widget = top;
    ASSERT_NE(widget, nullptr);

    // The fetch fails on its worker; the window says so once the result is back.
    QElapsedTimer waited;
    waited.start();
    while (window.Status() != HistoryYearsFailedText({2026}) && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(window.Status(), HistoryYearsFailedText({2026}));
    EXPECT_NE(source.workThread, std::thread::id());
    EXPECT_NE(source.workThread, std::this_thread::get_id());

    // The application's own palette, then a dark one set while the window is open (as a desktop
    // turning dark does): the charts are drawn in each at once.
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(53, 53, 53));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(42, 42, 42));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Button, QColor(53, 53, 53));
    dark.setColor(QPalette::ButtonText, Qt::white);
    const struct {
        const char* name;
        std::optional<QPalette> palette;
    } looks[] = {{"light", std::nullopt}, {"dark", dark}};
    for (const auto& look : looks) {
        SCOPED_TRACE(look.name);
        if (look.palette) {
            QApplication::setStyle(QStyleFactory::create("Fusion"));
            QApplication::setPalette(*look.palette);
        }
        QApplication::processEvents();
        const QColor base = widget->palette().color(QPalette::Base);
        const chart::ChartColors colors(
            WindowColors{{static_cast<unsigned char>(base.red()), static_cast<unsigned char>(base.green()),
                          static_cast<unsigned char>(base.blue())},
                         {},
                         {},
                         {}});
        const QImage image = widget->grab().toImage();
        if (const char* folder = std::getenv("PELIVAR_SCREENSHOTS")) {
            QDir().mkpath(folder);
            image.save(QString(folder) + "/qt-history-" + look.name + ".png");
        }
        const QColor series(colors.series.red, colors.series.green, colors.series.blue);
        int line = 0;
        int background = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                line += pixel == series;
                background += pixel == base;
            }
        // Three lines of a month each, over most of the width, on the palette's own background.
        EXPECT_GT(line, 3 * 150 * image.devicePixelRatio());
        EXPECT_GT(background, image.width() * image.height() / 2);
        EXPECT_GE(chart::ContrastRatio(colors.series, colors.background), chart::LineContrast);
    }
    QApplication::setPalette(QPalette());
}

}  // namespace
}  // namespace pelivar
