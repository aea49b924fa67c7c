// The Qt menu under new rows: an open menu keeps its place and stays open, changing captions
// in place and keeping rows of another shape for its next opening; the rows of information are
// ordinary enabled rows that run what they are given.

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/qt/QtPopupMenu.h"

namespace pelivar {
namespace {

class QtPopupMenuTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "qt_tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            s_application = std::make_unique<QApplication>(argc, argv);
    }
    static void TearDownTestSuite() { s_application.reset(); }

    // The tray menu's rows: the rates as rows of text that count their choices, then the commands.
    std::vector<MenuItem> Rows(const std::vector<std::string>& rates)
    {
        std::vector<MenuItem> rows;
        for (const std::string& rate : rates)
            rows.push_back({rate, [this, rate] { chosen.push_back(rate); }, MenuItemKind::Text});
        rows.push_back({"", nullptr, MenuItemKind::Separator});
        rows.push_back({"&Exit", [this] { chosen.push_back("exit"); }});
        return rows;
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (QAction* action : const_cast<QtPopupMenu&>(menu).Menu().actions())
            texts.push_back(action->isSeparator() ? "-" : action->text().toStdString());
        return texts;
    }
    static void Settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    QtPopupMenu menu;
    std::vector<std::string> chosen;

private:
    static inline std::unique_ptr<QApplication> s_application;
};

TEST_F(QtPopupMenuTest, RowsOfTextAreEnabledAndRunWhatTheyAreGiven)
{
    menu.SetItems(Rows({"   1 EUR= 5.0960", "R&D"}));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"   1 EUR= 5.0960", "R&&D", "-", "&Exit"}));
    for (QAction* action : menu.Menu().actions())
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
    menu.Menu().actions()[0]->trigger();
    Settle();
    EXPECT_EQ(chosen, std::vector<std::string>{"   1 EUR= 5.0960"});
}

TEST_F(QtPopupMenuTest, AnOpenMenuStaysOpenAndInPlaceWhateverRowsArrive)
{
    menu.SetItems(Rows({"Exchange rates (RON):", "   1 EUR= 4.9771", "Date: 2026-12-14"}));
    menu.Popup({300, 200});
    Settle();
    ASSERT_TRUE(menu.Menu().isVisible());
    const QPoint place = menu.Menu().pos();
    QAction* first = menu.Menu().actions()[1];

    // Captions only: changed in place, the same rows, and a chosen one runs its new callback.
    menu.SetItems(Rows({"Exchange rates (RON):", "   1 EUR= 5.0960", "Date: 2026-12-15"}));
    Settle();
    EXPECT_TRUE(menu.Menu().isVisible());
    EXPECT_EQ(menu.Menu().pos(), place);
    EXPECT_EQ(menu.Menu().actions()[1], first);
    EXPECT_EQ(Texts()[1], "   1 EUR= 5.0960");

    // Rows of another shape wait: the open menu neither grows nor closes.
    const int height = menu.Menu().height();
    menu.SetItems(Rows({"Exchange rates (RON):", "   1 EUR= 5.0960", "   1 USD= 4.6", "Date: 2026-12-15"}));
    Settle();
    EXPECT_TRUE(menu.Menu().isVisible());
    EXPECT_EQ(menu.Menu().pos(), place);
    EXPECT_EQ(menu.Menu().height(), height);
    EXPECT_EQ(Texts().size(), 5u);
    menu.Menu().actions()[1]->trigger();
    Settle();
    EXPECT_EQ(chosen, std::vector<std::string>{"   1 EUR= 5.0960"});

    // The next opening shows them.
    menu.Menu().hide();
    menu.Popup({300, 200});
    Settle();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Exchange rates (RON):", "   1 EUR= 5.0960", "   1 USD= 4.6",
                                                 "Date: 2026-12-15", "-", "&Exit"}));
    menu.Menu().hide();
}

TEST_F(QtPopupMenuTest, AMenuAHostShowsTakesRowsOfAnotherShapeAsItIsAboutToShowAgain)
{
    menu.SetItems(Rows({"Nu sunt date disponibile", "Date: "}));
    QAction* first = menu.Menu().actions()[0];
    menu.SetHostShowing(true);
    // Captions change in place; the id the host knows each row by stays.
    menu.SetItems(Rows({"   1 EUR= 4.9771", "Date: 2026-12-14"}));
    EXPECT_EQ(menu.Menu().actions()[0], first);
    EXPECT_EQ(Texts()[0], "   1 EUR= 4.9771");

    // Another shape waits, also through the program's Popup that follows a host's opening.
    menu.SetItems(Rows({"   1 EUR= 5.0960", "   1 USD= 4.6", "Date: 2026-12-15"}));
    menu.IgnorePopups(true);
    menu.Popup({0, 0});
    menu.IgnorePopups(false);
    EXPECT_EQ(Texts().size(), 4u);
    menu.ApplyWaitingItems();  // the host is about to show it again
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{"   1 EUR= 5.0960", "   1 USD= 4.6", "Date: 2026-12-15", "-", "&Exit"}));

    // Closed: rows of any shape go in at once.
    menu.SetHostShowing(false);
    menu.SetItems(Rows({"   1 EUR= 5.0960"}));
    EXPECT_EQ(Texts().size(), 3u);
}

}  // namespace
}  // namespace pelivar
