// The Invoice rate window on the Qt back end: its native controls show their whole text and
// overlap nothing, a date picked on the field changes the fixing, and Copy fills the clipboard.

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLocale>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QDir>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/DateTime.h"
#include "engine/ScopeExit.h"
#include "engine/Translation.h"
#include "tests/support/TestSupport.h"
#include "tests/fake/FakePlatform.h"
#include "ui/InvoiceRateWindow.h"
#include "platform/qt/QtToolkit.h"

namespace pelivar {
namespace {

using test::Day;

// Two fixings of EUR, USD and 100 HUF, and BGN's last of 2025; fetching finds nothing new.
class TwoFixings : public HistorySource {
public:
    double Today() override { return 0; }
    // The first day is ignored and the last day alone picks the answer: a range ending before
    // 2026-01-01 gets BGN's single row, a later end gets both 2026 rows, however narrow the range
    // asked for.
    RatesHistory Stored(double, double lastDay) override
    {
        RatesHistory history;
        if (lastDay < static_cast<double>(Day(2026, 1, 1))) {
            // The year before: BGN's last fixing.
            history.dates = {static_cast<double>(Day(2025, 12, 31))};
            // BGN stands in this history only and has no column in the 2026 one, which is how the
            // window comes to say "BGN: no fixing since 2025-12-31" for a day in April.
            history.columns = {{"BGN", 1, "BGN", {HistoryCell{"2.6010", 2.601, 1}}}};
            return history;
        }
        // Newest first. The cells of each column below follow the same order, so the first cell
        // belongs to 14 April and the second to 9 April; a date added here needs a cell in every
        // column.
        history.dates = {static_cast<double>(Day(2026, 4, 14)), static_cast<double>(Day(2026, 4, 9))};
        history.columns = {
            {"EUR", 1, "EUR", {HistoryCell{"5.0970", 5.097, 1}, HistoryCell{"5.0960", 5.096, 1}}},
            {"USD", 1, "USD", {HistoryCell{"4.3780", 4.378, 1}, HistoryCell{"4.3800", 4.38, 1}}},
            {"HUF", 100, "100 HUF", {HistoryCell{"1.3410", 1.341, 100}, HistoryCell{"1.3420", 1.342, 100}}},
        };
        return history;
    }
    bool CurrenciesChosen() override { return true; }
    // Chosen in another order than the bank's, BGN among them (no longer published).
    std::string Currencies() override { return "EUR,BGN,HUF,USD"; }
    std::function<HistoryFetch()> FetchJob(double, double) override
    {
        // The job captures nothing, so it can run on the worker thread without touching this
        // object.
        return [] { return HistoryFetch{}; };
    }
};

// Keys as a person presses them on the field, each with its text.
void Press(QWidget* widget, Qt::Key key, const QString& text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // sendEvent delivers at once and does not take ownership, so the events can live on the stack
    // and their effect on the widget can be checked as soon as this returns.
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &release);
}

// Digits get their real key code, so '7' is sent as Key_7. Separators such as '-' and '.' go as
// Key_unknown, and the widget can tell them only by the event's text.
void Type(QWidget* widget, const QString& text)
{
    for (const QChar c : text)
        Press(widget, c.isDigit() ? static_cast<Qt::Key>(Qt::Key_0 + c.digitValue()) : Qt::Key_unknown, QString(c));
}

QWidget* WindowTitled(const QString& title)
{
    // Qt lists hidden top-level widgets too, hence the test for visibility. The title must match
    // exactly, and the pointer returned stays owned by whoever made the window.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->windowTitle() == title)
            return top;
    }
    return nullptr;
}

// One window goes through the whole test, so the steps depend on their order: each starts from the
// day, rows and captions the step before it left.
TEST(QtInvoiceRateWindowTest, ShowsWholeTextsPicksDatesAndCopies)
{
    // Qt needs argc and argv to stay valid as long as its application object lives, so they are
    // declared before the toolkit and outlive it.
    int argc = 1;
    char name[] = "qt_tests";
    char* argv[] = {name, nullptr};
    QtToolkit toolkit(argc, argv);
    toolkit.SetTitle("Pelivar");
    test::FakeClock clock;
    clock.now = EncodeDate(2026, 4, 16) + EncodeTime(15, 0, 0);
    TwoFixings source;
    InvoiceRateWindow window(toolkit, source, clock);
    window.Open();
    window.ChooseDay(Day(2026, 4, 14));
    QWidget* form = WindowTitled("Pelivar - Invoice rate");
    ASSERT_NE(form, nullptr);
    // The fetch runs on a worker; its end comes back through the event loop.
    QElapsedTimer waited;
    waited.start();
    // An empty status means the fetch has ended. The limit of ten seconds keeps a lost answer from
    // hanging the run; the check after the loop then reports it.
    while (!window.Status().empty() && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(window.Status(), "");

    // Every control shows its whole text inside the window, apart from the others.
    std::vector<std::pair<QString, QRect>> shown;
    // findChildren searches the whole tree, while geometry() is relative to the direct parent. The
    // comparisons below therefore hold for controls placed straight on the form.
    for (QLabel* label : form->findChildren<QLabel*>()) {
        if (label->isVisible() && !label->text().isEmpty()) {
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
                << label->text().toStdString();
            shown.push_back({label->text(), label->geometry()});
        }
    }
    for (QPushButton* button : form->findChildren<QPushButton*>()) {
        // A button has to leave at least 4 pixels beyond its text, where a label may fill its
        // width exactly.
        EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()) + 4, button->width())
            << button->text().toStdString();
        shown.push_back({button->text(), button->geometry()});
    }
    for (QDateEdit* picker : form->findChildren<QDateEdit*>())
        shown.push_back({QStringLiteral("date field"), picker->geometry()});
    for (QComboBox* choice : form->findChildren<QComboBox*>())
        shown.push_back({QStringLiteral("choice"), choice->geometry()});
    for (QLineEdit* edit : form->findChildren<QLineEdit*>()) {
        // The date field has a line edit of its own inside, and so does a combo box when it is
        // editable. Those are parts of controls already listed, with geometry relative to them, so
        // only the free-standing edit is added.
        if (!qobject_cast<QDateEdit*>(edit->parentWidget()) && !qobject_cast<QComboBox*>(edit->parentWidget()))
            shown.push_back({QStringLiteral("amount"), edit->geometry()});
    }
    // Guards the loops below, which would pass without checking anything if no controls were
    // found.
    EXPECT_GE(shown.size(), 14u);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_TRUE(form->rect().contains(shown[i].second)) << shown[i].first.toStdString();
        // Starting at i + 1 compares each pair once and never a control with itself. Rectangles
        // that merely touch share no pixel and do not count as intersecting.
        for (std::size_t j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(shown[i].second.intersects(shown[j].second))
                << shown[i].first.toStdString() << " overlaps " << shown[j].first.toStdString();
    }
    if (const char* folder = std::getenv("PELIVAR_SCREENSHOTS"))
        form->grab().save(QString(folder) + "/qt-invoice-rate.png");

    // A fixing applies from the day after it to the day of the next one. An invoice of 14 April
    // thus takes the fixing of 9 April, although one dated 14 April is stored.
    EXPECT_EQ(window.FixingText(), "The bank's fixing of 2026-04-09, for 2026-04-10 to 2026-04-14");
    // The rates in the order chosen, BGN saying since when it has none.
    EXPECT_EQ(window.Rates().size(), 4u);
    EXPECT_NE(form->findChild<QLabel*>(), nullptr);
    bool bgnShown = false;
    for (QLabel* label : form->findChildren<QLabel*>())
        bgnShown = bgnShown || label->text() == "BGN: no fixing since 2025-12-31";
    EXPECT_TRUE(bgnShown);
    std::vector<QPushButton*> copies;
    for (QPushButton* button : form->findChildren<QPushButton*>()) {
        if (button->text() == "Copy")
            copies.push_back(button);
    }
    // Four currencies are chosen but BGN has no rate to copy, which leaves three buttons. The test
    // stops here on another count, since back() on an empty vector would be undefined.
    ASSERT_EQ(copies.size(), 3u);
    QPushButton* copyLast = copies.back();  // USD's, the last chosen
    copyLast->click();
    // USD's second cell, 4.3800 of 9 April, with a decimal comma and its trailing zeros kept.
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "4,3800");
    EXPECT_EQ(copyLast->text().toStdString(), "Copied");
    // The button keeps its place in the row, so the longer caption has to fit it as well.
    EXPECT_LE(copyLast->fontMetrics().horizontalAdvance(copyLast->text()) + 4, copyLast->width());
    if (const char* folder = std::getenv("PELIVAR_SCREENSHOTS"))
        form->grab().save(QString(folder) + "/qt-invoice-rate-copied.png");
    // "Copy" again after a moment, through the toolkit's timer.
    waited.restart();
    // The caption changes back only while events are processed, so the test has to run the loop
    // and cannot simply sleep.
    while (copyLast->text() != "Copy" && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(copyLast->text().toStdString(), "Copy");

    // One size for every answer: a day not known yet keeps the window as it was.
    const QSize size = form->size();
    window.ChooseDay(Day(2026, 4, 17));
    // rfind with position 0 can match only at the very start, so this tests for a prefix; the rest
    // of the sentence is left open.
    EXPECT_EQ(window.FixingText().rfind("Not known", 0), 0u) << window.FixingText();
    EXPECT_EQ(form->size(), size);
    if (const char* folder = std::getenv("PELIVAR_SCREENSHOTS"))
        form->grab().save(QString(folder) + "/qt-invoice-rate-not-known.png");
    // Puts back the day the next checks start from; the date field has to follow a day chosen
    // through the window.
    window.ChooseDay(Day(2026, 4, 14));

    // A date picked on the field.
    QDateEdit* picker = form->findChild<QDateEdit*>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->date(), QDate(2026, 4, 14));
    // setDate signals the change before it returns, so the window can be checked with no events
    // processed. The day after 14 April takes that day's fixing: 1000 x 5.0970 = 5097.00 RON.
    picker->setDate(QDate(2026, 4, 15));
    EXPECT_EQ(window.Day(), Day(2026, 4, 15));
    EXPECT_EQ(window.FixingText(), "The bank's fixing of 2026-04-14, for 2026-04-15 to 2026-04-15");
    EXPECT_EQ(window.ToRonText(), "1.000,00 EUR = 5.097,00 RON");

    // A whole date typed or pasted, as people do: typed over after Home, over the selected
    // text, into the day's part, pasted in the user's own short form.
    picker->setLocale(QLocale(QLocale::Romanian, QLocale::Romania));  // dd.MM.yyyy
    picker->setFocus();
    // The cursor and the selection are set on the inner edit, while the keys are sent to the date
    // field itself.
    QLineEdit* text = picker->findChild<QLineEdit*>();
    ASSERT_NE(text, nullptr);
    struct Typing {
        const char* what;
        std::function<void()> type;
        long day;
    };
    // The order matters, as a case that edits one part keeps the rest from the case before: 13
    // April becomes 15 April by its day, then 15 March by its month. In yyyy-mm-dd the month
    // starts at position 5 and the day at 8.
    const Typing typings[] = {
        {"2026-04-09 after Home",
         [&] {
             Press(picker, Qt::Key_Home);
             Type(picker, "2026-04-09");
         },
         Day(2026, 4, 9)},
        {"2026-04-08 as the field takes the focus, the year selected",
         [&] {
             text->setSelection(0, 4);
             Type(picker, "2026-04-08");
         },
         Day(2026, 4, 8)},
        {"20260410 after Home",
         [&] {
             Press(picker, Qt::Key_Home);
             Type(picker, "20260410");
         },
         Day(2026, 4, 10)},
        {"2026-04-14 over the whole text",
         [&] {
             text->selectAll();
             Type(picker, "2026-04-14");
         },
         Day(2026, 4, 14)},
        {"13.04.2026 over the whole text",
         [&] {
             text->selectAll();
             Type(picker, "13.04.2026");
         },
         Day(2026, 4, 13)},
        {"the day's part",
         [&] {
             text->setCursorPosition(8);
             Type(picker, "15");
         },
         Day(2026, 4, 15)},
        {"the month's part, taken with Enter",
         [&] {
             text->setCursorPosition(5);
             Type(picker, "03");
             // "03" fills the month's part, yet the window stays on 15 April until Enter, so an
             // unfinished edit never shows another day's rates.
             EXPECT_EQ(window.Day(), Day(2026, 4, 15)) << "nothing taken halfway";
             Press(picker, Qt::Key_Return);
         },
         Day(2026, 3, 15)},
        {"pasted in the user's form",
         [&] {
             // The blank in front and the line break behind come along when a date is copied out
             // of other text; the field has to take the date despite them.
             QGuiApplication::clipboard()->setText(QStringLiteral(" 10.04.2026\n"));
             Press(picker, Qt::Key_V, {}, Qt::ControlModifier);
         },
         Day(2026, 4, 10)},
        {"pasted as yyyy-mm-dd",
         [&] {
             QGuiApplication::clipboard()->setText(QStringLiteral("2026-04-14"));
             Press(picker, Qt::Key_V, {}, Qt::ControlModifier);
         },
         Day(2026, 4, 14)},
        {"a day later with the arrow key, the cursor in the day's part",
         [&] {
             // Position 9 lies inside the day's two digits, and the arrow steps the part the
             // cursor is in: 14 becomes 15.
             text->setCursorPosition(9);
             Press(picker, Qt::Key_Up);
         },
         Day(2026, 4, 15)},
    };
    for (const Typing& typing : typings) {
        SCOPED_TRACE(typing.what);
        typing.type();
        EXPECT_EQ(window.Day(), typing.day);
        // The field is compared as well as the window, so a date taken by one and not shown by the
        // other fails.
        EXPECT_EQ(picker->date(), QDate(DecodeDate(static_cast<double>(typing.day)).year,
                                        DecodeDate(static_cast<double>(typing.day)).month,
                                        DecodeDate(static_cast<double>(typing.day)).day));
    }

    // Tab goes round the controls in the order they are read, the rows made anew for the new
    // date among them. In the date field it first steps through the day's parts, as Qt's do.
    picker->setFocus();
    QStringList visited;
    // Nine stops make one full round with the date field at both ends. The limit of 30 presses
    // ends the loop if the focus gets stuck.
    for (int presses = 0; presses < 30 && visited.size() < 9; ++presses) {
        QWidget* focus = form->focusWidget();
        ASSERT_NE(focus, nullptr);
        // The focus may be on the date field or on its inner edit, and several presses can stay
        // there; consecutive stops are folded into one "date".
        if (picker->isAncestorOf(focus) || focus == picker) {
            if (visited.isEmpty() || visited.back() != "date")
                visited << "date";
        } else if (auto* button = qobject_cast<QPushButton*>(focus))
            visited << button->text();
        else if (auto* choice = qobject_cast<QComboBox*>(focus))
            visited << "choice " + choice->currentText();
        else if (auto* edit = qobject_cast<QLineEdit*>(focus))
            visited << "amount " + edit->text();
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(focus, &tab);
    }
    EXPECT_EQ(visited.join(", ").toStdString(),
              "date, Today, Tomorrow, Copy, Copy, Copy, amount 1.000, choice EUR, date");
}

// Only ASCII digits make an amount, as on Windows: digits of other scripts pasted are no amount.
// The date field and the sentences write the day as the language does; in Romanian a date is
// typed as it is shown, and yyyy-mm-dd is still taken whole, never halfway.
TEST(QtInvoiceRateWindowTest, TheDateFieldAndTheSentencesInEachLanguage)
{
    int argc = 1;
    char name[] = "qt_tests";
    char* argv[] = {name, nullptr};
    QtToolkit toolkit(argc, argv);
    toolkit.SetTitle("Pelivar");
    test::FakeClock clock;
    clock.now = EncodeDate(2026, 4, 16) + EncodeTime(15, 0, 0);
    TwoFixings source;
    struct Case {
        Language language;
        const char* shot;
        QString title;
        QString field;
        std::string fixing;
        std::string typed;  // a date typed in the field's own form
        long day;
    };
    const Case cases[] = {
        {Language::English, "qt-invoice-rate-en", "Pelivar - Invoice rate", "2026-04-15",
         "The bank's fixing of 2026-04-14, for 2026-04-15 to 2026-04-15", "2026-04-13", Day(2026, 4, 13)},
        {Language::Romanian, "qt-invoice-rate-ro", QString::fromUtf8("Pelivar - Curs pentru factur\xc4\x83"),
         "15.04.2026", "Cursul BNR din 14.04.2026, pentru zilele 15.04.2026 \xe2\x80\x93 15.04.2026", "13.04.2026",
         Day(2026, 4, 13)},
    };
    // Set before the loop because a failed ASSERT leaves the function at once; the tests that run
    // afterwards still find English.
    const ScopeExit english([] { UseLanguage(Language::English); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        UseLanguage(c.language);
        // Made after the language is set and destroyed at the end of each round, so a round finds
        // only its own window by title.
        InvoiceRateWindow window(toolkit, source, clock);
        window.Open();
        window.ChooseDay(Day(2026, 4, 15));
        QWidget* form = WindowTitled(c.title);
        ASSERT_NE(form, nullptr);
        QElapsedTimer waited;
        waited.start();
        while (!window.Status().empty() && waited.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(window.FixingText(), c.fixing);
        QDateEdit* picker = form->findChild<QDateEdit*>();
        ASSERT_NE(picker, nullptr);
        QLineEdit* text = picker->findChild<QLineEdit*>();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), c.field);
        EXPECT_LE(picker->fontMetrics().horizontalAdvance(text->text()), text->width());
        bool shown = false;
        for (QLabel* label : form->findChildren<QLabel*>()) {
            if (!label->isVisible() || label->text().isEmpty())
                continue;
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
                << label->text().toStdString();
            shown = shown || label->text().toStdString() == c.fixing;
        }
        EXPECT_TRUE(shown) << c.fixing;
        if (const char* folder = std::getenv("PELIVAR_SCREENSHOTS")) {
            // Saving a picture does not create folders; mkpath makes the missing ones and accepts
            // a folder that is already there.
            QDir().mkpath(folder);
            form->grab().save(QString(folder) + "/" + c.shot + ".png");
        }
        // Typed over the whole text, in the field's own form, then as yyyy-mm-dd.
        picker->setFocus();
        text->selectAll();
        Type(picker, QString::fromStdString(c.typed));
        EXPECT_EQ(window.Day(), c.day);
        text->selectAll();
        // One digit short of a whole date, so the window must stay on 13 April. The "6" sent next
        // completes 2026-04-16, which the Romanian field then shows as 16.04.2026.
        Type(picker, "2026-04-1");
        EXPECT_EQ(window.Day(), c.day) << "nothing taken halfway";
        Type(picker, "6");
        EXPECT_EQ(window.Day(), Day(2026, 4, 16));
        EXPECT_EQ(text->text(), c.language == Language::Romanian ? "16.04.2026" : "2026-04-16");
    }
}

TEST(QtInvoiceRateWindowTest, OnlyAsciiDigitsMakeAnAmount)
{
    int argc = 1;
    char name[] = "qt_tests";
    char* argv[] = {name, nullptr};
    QtToolkit toolkit(argc, argv);
    toolkit.SetTitle("Pelivar");
    test::FakeClock clock;
    clock.now = EncodeDate(2026, 4, 16) + EncodeTime(15, 0, 0);
    TwoFixings source;
    InvoiceRateWindow window(toolkit, source, clock);
    window.Open();
    window.ChooseDay(Day(2026, 4, 14));
    QWidget* form = WindowTitled("Pelivar - Invoice rate");
    ASSERT_NE(form, nullptr);
    QLineEdit* amount = nullptr;
    for (QLineEdit* edit : form->findChildren<QLineEdit*>()) {
        // Leaves out the edits inside the date field and the choice; amount stays null if no other
        // is found, which the check after the loop catches.
        if (!qobject_cast<QDateEdit*>(edit->parentWidget()) && !qobject_cast<QComboBox*>(edit->parentWidget()))
            amount = edit;
    }
    ASSERT_NE(amount, nullptr);
    const char* const NoAmount = "Type an amount, like 1.000,50.";
    struct Case {
        const char16_t* pasted;
        const char* line;
    };
    // For 14 April the rate is 5.0960: 2000 gives 10192.00, and 1000.50 gives 5098.548, rounded to
    // 5098.55. A single foreign digit after an ASCII one spoils the whole amount. The bold two is
    // a surrogate pair, one character in two units.
    const Case cases[] = {
        {u"2.000", "2.000,00 EUR = 10.192,00 RON"},
        {u"\xff12.\xff10\xff10\xff10", NoAmount},  // full-width
        {u"2\xff10", NoAmount},
        {u"\x0662\x0660", NoAmount},  // Arabic-Indic
        {u"\x00b2", NoAmount},        // superscript two
        {u"\xd835\xdfd0", NoAmount},  // mathematical bold two
        {u"1.000,50", "1.000,50 EUR = 5.098,55 RON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        // Pasting inserts at the cursor, so without this each text would be added to the one
        // before.
        amount->clear();
        QGuiApplication::clipboard()->setText(QString::fromUtf16(c.pasted));
        amount->paste();
        EXPECT_EQ(amount->text(), QString::fromUtf16(c.pasted)) << "the field shows what was pasted";
        EXPECT_EQ(window.ToRonText(), c.line);
    }
}

}  // namespace
}  // namespace pelivar
