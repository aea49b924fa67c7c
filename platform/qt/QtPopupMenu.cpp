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

bool SameRow(const QAction* action, const MenuItem& item)
{
    if (action->isSeparator() || item.kind == MenuItemKind::Separator)
        return action->isSeparator() && item.kind == MenuItemKind::Separator;
    return action->text() == CaptionOf(item) && action->isEnabled() == (item.kind == MenuItemKind::Command);
}

}  // namespace

void QtPopupMenu::SetItems(std::vector<MenuItem> items)
{
    QList<QAction*> actions = m_menu.actions();
    bool same = actions.size() == static_cast<qsizetype>(items.size());
    for (qsizetype i = 0; same && i < actions.size(); ++i)
        same = SameRow(actions[i], items[i]);
    if (!same) {
        m_menu.clear();
        actions.clear();
        for (const MenuItem& item : items) {
            QAction* action =
                item.kind == MenuItemKind::Separator ? m_menu.addSeparator() : m_menu.addAction(CaptionOf(item));
            action->setEnabled(item.kind == MenuItemKind::Command);
            actions.append(action);
        }
    }
    for (qsizetype i = 0; i < actions.size(); ++i) {
        QObject::disconnect(actions[i], &QAction::triggered, nullptr, nullptr);
        if (items[i].kind != MenuItemKind::Command)
            continue;
        // Queued: the command (often a modal dialog) runs once the menu has finished closing.
        // Run inside the menu's own handling, a tray click during the dialog could open the
        // menu again only for the unwinding menu code to close it at once.
        QObject::connect(
            actions[i], &QAction::triggered, &m_menu,
            [onClick = std::move(items[i].onClick)] {
                if (onClick)
                    onClick();
            },
            Qt::QueuedConnection);
    }
}

void QtPopupMenu::Popup(Point at)
{
    if (m_ignorePopups)
        return;
    m_menu.popup(QPoint(at.x, at.y));
}

}  // namespace pelivar
