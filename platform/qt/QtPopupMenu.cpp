#include "platform/qt/QtPopupMenu.h"

#include "platform/qt/QtConvert.h"

namespace pelivar {

namespace {

// A row of text shows its caption as written: no '&' marks an access key.
QString PlainCaption(const std::string& caption)
{
    return ToQString(caption).replace(QLatin1Char('&'), QLatin1String("&&"));
}

QString CaptionOf(const MenuItem& item)
{
    switch (item.kind) {
    case MenuItemKind::Command:
        return ToQString(item.caption);
    case MenuItemKind::Text:
        return PlainCaption(item.caption);
    case MenuItemKind::Separator:
        break;
    }
    return QString();
}

// As many rows, the separators in the same places: only captions differ.
bool SameShape(const QList<QAction*>& actions, const std::vector<MenuItem>& items)
{
    if (actions.size() != static_cast<qsizetype>(items.size()))
        return false;
    for (qsizetype i = 0; i < actions.size(); ++i)
        if (actions[i]->isSeparator() != (items[i].kind == MenuItemKind::Separator))
            return false;
    return true;
}

}  // namespace

void QtPopupMenu::SetItems(std::vector<MenuItem> items)
{
    m_waiting.reset();
    if (!SameShape(m_menu.actions(), items) && (m_menu.isVisible() || m_hostShowing)) {
        m_waiting = std::move(items);
        return;
    }
    Place(std::move(items));
}

void QtPopupMenu::ApplyWaitingItems()
{
    if (!m_waiting)
        return;
    std::vector<MenuItem> items = std::move(*m_waiting);
    m_waiting.reset();
    Place(std::move(items));
}

// The rows of the same shape keep their actions (and so the ids a host knows them by).
void QtPopupMenu::Place(std::vector<MenuItem> items)
{
    const QList<QAction*> actions = m_menu.actions();
    if (SameShape(actions, items)) {
        for (qsizetype i = 0; i < actions.size(); ++i)
            if (!actions[i]->isSeparator() && actions[i]->text() != CaptionOf(items[i]))
                actions[i]->setText(CaptionOf(items[i]));
        Connect(items);
        return;
    }
    Rebuild(std::move(items));
}

void QtPopupMenu::Rebuild(std::vector<MenuItem> items)
{
    m_menu.clear();
    for (const MenuItem& item : items)
        if (item.kind == MenuItemKind::Separator)
            m_menu.addSeparator();
        else
            m_menu.addAction(CaptionOf(item));
    Connect(items);
}

void QtPopupMenu::Connect(std::vector<MenuItem>& items)
{
    const QList<QAction*> actions = m_menu.actions();
    for (qsizetype i = 0; i < actions.size(); ++i) {
        QObject::disconnect(actions[i], &QAction::triggered, nullptr, nullptr);
        if (items[i].kind == MenuItemKind::Separator || !items[i].onClick)
            continue;
        // Queued: the command (often a modal dialog) runs once the menu has finished closing.
        // Run inside the menu's own handling, a tray click during the dialog could open the
        // menu again only for the unwinding menu code to close it at once.
        QObject::connect(
            actions[i], &QAction::triggered, &m_menu, [onClick = std::move(items[i].onClick)] { onClick(); },
            Qt::QueuedConnection);
    }
}

void QtPopupMenu::Popup(Point at)
{
    // A host opening its copy takes the rows as it is about to show them, not here.
    if (m_ignorePopups)
        return;
    ApplyWaitingItems();
    m_menu.popup(QPoint(at.x, at.y));
}

}  // namespace pelivar
