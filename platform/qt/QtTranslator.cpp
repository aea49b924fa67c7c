#include "platform/qt/QtTranslator.h"

namespace pelivar {

namespace {

// As Qt 6.4 (Debian 12) writes them, "&" access keys included: QLineEdit's context menu
// (createStandardContextMenu), the spin boxes' (QAbstractSpinBox: the date and time fields, the
// calendar's year), QMessageBox's OK under the plain theme and under the GNOME one, which GTK
// desktops get. The calendar pop-up draws no text of its own: its month and day names are
// QLocale's.
constexpr ContextText OwnTexts[] = {
    InContext("QLineEdit", "&Undo"),
    InContext("QLineEdit", "&Redo"),
    InContext("QLineEdit", "Cu&t"),
    InContext("QLineEdit", "&Copy"),
    InContext("QLineEdit", "&Paste"),
    InContext("QLineEdit", "Delete"),
    InContext("QLineEdit", "Select All"),
    InContext("QAbstractSpinBox", "&Select All"),
    InContext("QAbstractSpinBox", "&Step up"),
    InContext("QAbstractSpinBox", "Step &down"),
    InContext("QPlatformTheme", "OK"),
    InContext("QGnomeTheme", "&OK"),
};

}  // namespace

std::span<const ContextText> QtOwnTexts()
{
    return OwnTexts;
}

QString QtCatalogueTranslator::translate(const char* context, const char* sourceText, const char* disambiguation,
                                         int) const
{
    // Qt's texts with a disambiguation are none of the program's controls'.
    if (context == nullptr || sourceText == nullptr || (disambiguation != nullptr && *disambiguation != '\0'))
        return {};
    const char* translation = TrInContext(context, sourceText);
    return translation != nullptr ? QString::fromUtf8(translation) : QString();
}

bool QtCatalogueTranslator::isEmpty() const
{
    return CurrentLanguage() == Language::English;
}

}  // namespace pelivar
