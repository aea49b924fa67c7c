// Qt's own texts in the program's language: the context menus of the Invoice rate window's
// amount and date fields and the message box's button are Romanian under Romanian, and exactly
// Qt's English under English.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/DateTime.h"
#include "engine/ScopeExit.h"
#include "engine/Translation.h"
#include "platform/qt/QtToolkit.h"
#include "platform/qt/QtTranslator.h"
#include "tests/fake/FakePlatform.h"
#include "tests/support/TestSupport.h"
#include "ui/InvoiceRateWindow.h"

namespace pelivar {
namespace {

// Nothing stored, nothing to fetch: the window is only opened for its fields.
class NothingStored : public HistorySource {
public:
    double Today() override { return 0; }
    RatesHistory Stored(double, double) override { return {}; }
    bool CurrenciesChosen() override { return true; }
    std::string Currencies() override { return "EUR"; }
    std::function<HistoryFetch()> FetchJob(double, double) override
    {
        return [] { return HistoryFetch{}; };
    }
};

// A menu's rows as it shows them, the shortcut after the tab left out; separators skipped.
std::vector<std::string> Rows(const QMenu& menu)
{
    std::vector<std::string> rows;
    for (const QAction* action : menu.actions()) {
        if (!action->isSeparator())
            rows.push_back(action->text().section(u'\t', 0, 0).toStdString());
    }
    return rows;
}

// The context menu a right click on widget opens, its rows read (and the menu kept as a
// screenshot when asked) before it is closed. exec() menus block: they are read from the loop.
std::vector<std::string> ContextMenuRows(QWidget* widget, const char* screenshot)
{
    std::vector<std::string> rows;
    bool read = false;
    const auto readOpenMenu = [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr)
            return;
        rows = Rows(*menu);
        if (const char* folder = std::getenv("PELIVAR_SCREENSHOTS"))
            menu->grab().save(QString(folder) + "/" + screenshot);
        read = true;
        menu->close();
    };
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, readOpenMenu);
    poll.start(20);
    const QPoint inside(widget->width() / 2, widget->height() / 2);
    QContextMenuEvent click(QContextMenuEvent::Mouse, inside, widget->mapToGlobal(inside));
    QApplication::sendEvent(widget, &click);
    // A menu that does not block (QLineEdit's) is open now.
    if (!read)
        readOpenMenu();
    return rows;
}

struct LanguageCase {
    Language language;
    const char* name;
    std::vector<std::string> amountRows;
    std::vector<std::string> dateRows;
    std::string ok;
    std::string january;
};

void PrintTo(const LanguageCase& c, std::ostream* out)
{
    *out << c.name;
}

class QtOwnTextsTest : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(QtOwnTextsTest, ContextMenusAndTheMessageBoxInTheProgramsLanguage)
{
    const LanguageCase& c = GetParam();
    UseLanguage(c.language);
    const ScopeExit english([] { UseLanguage(Language::English); });
    int argc = 1;
    char name[] = "qt_tests";
    char* argv[] = {name, nullptr};
    QtToolkit toolkit(argc, argv);
    toolkit.SetTitle("Pelivar");
    test::FakeClock clock;
    clock.now = EncodeDate(2026, 4, 16) + EncodeTime(15, 0, 0);
    NothingStored source;
    InvoiceRateWindow window(toolkit, source, clock);
    window.Open();

    QLineEdit* amount = nullptr;
    QDateEdit* date = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        for (QLineEdit* edit : top->findChildren<QLineEdit*>()) {
            // The amount field: the one edit that is not a part of the date field or the choice.
            if (!edit->parentWidget()->inherits("QAbstractSpinBox") && !edit->parentWidget()->inherits("QComboBox"))
                amount = edit;
        }
        if (date == nullptr)
            date = top->findChild<QDateEdit*>();
    }
    ASSERT_NE(amount, nullptr);
    ASSERT_NE(date, nullptr);
    amount->setText("1000");
    amount->selectAll();

    const std::string suffix = std::string("-") + c.name + ".png";
    EXPECT_EQ(ContextMenuRows(amount, ("qt-amount-menu" + suffix).c_str()), c.amountRows);
    EXPECT_EQ(ContextMenuRows(date, ("qt-date-menu" + suffix).c_str()), c.dateRows);

    QMessageBox box(QMessageBox::NoIcon, "Pelivar", "text", QMessageBox::Ok);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text().toStdString(), c.ok);
    // The calendar's months in the program's language, whatever the locale the test runs under.
    EXPECT_EQ(date->calendarWidget()->locale().standaloneMonthName(1).toStdString(), c.january);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, QtOwnTextsTest,
    ::testing::Values(LanguageCase{Language::English,
                                   "en",
                                   {"&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All"},
                                   {"&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete", "&Select All", "&Step up",
                                    "Step &down"},
                                   "OK",
                                   "January"},
                      LanguageCase{Language::Romanian,
                                   "ro",
                                   {"&Anulează", "&Refă", "&Taie", "&Copiază", "&Lipește", "Șterge", "Selectează tot"},
                                   {"&Anulează", "&Refă", "&Taie", "&Copiază", "&Lipește", "Șterge", "&Selectează tot",
                                    "Pas în s&us", "Pas în &jos"},
                                   "OK",
                                   "ianuarie"}),
    [](const ::testing::TestParamInfo<LanguageCase>& info) { return std::string(info.param.name); });

// Every text of Qt's the catalogue carries is answered in Romanian, and none in English, where
// Qt keeps its own; a text Qt has that the catalogue does not is left to Qt.
TEST(QtTranslatorTest, AnswersQtsOwnTextsFromTheCatalogue)
{
    QtCatalogueTranslator translator;
    ASSERT_FALSE(QtOwnTexts().empty());
    for (const ContextText& text : QtOwnTexts())
        EXPECT_TRUE(translator.translate(text.context, text.english).isEmpty()) << text.english;
    EXPECT_TRUE(translator.isEmpty());

    UseLanguage(Language::Romanian);
    const ScopeExit english([] { UseLanguage(Language::English); });
    EXPECT_FALSE(translator.isEmpty());
    for (const ContextText& text : QtOwnTexts()) {
        const QString romanian = translator.translate(text.context, text.english);
        EXPECT_FALSE(romanian.isEmpty()) << text.context << " " << text.english;
        // An access key stays an access key.
        EXPECT_EQ(QString(text.english).contains(u'&'), romanian.contains(u'&')) << romanian.toStdString();
    }
    EXPECT_EQ(translator.translate("QGnomeTheme", "&OK").toStdString(), "&OK");
    EXPECT_TRUE(translator.translate("QFileDialog", "&Copy").isEmpty());
    EXPECT_TRUE(translator.translate("QLineEdit", "&Copy", "another meaning").isEmpty());
}

}  // namespace
}  // namespace pelivar
