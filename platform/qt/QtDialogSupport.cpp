#include "platform/qt/QtDialogSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTimeEdit>
#include <QWidget>

#include <algorithm>

#include "engine/Translation.h"
#include "platform/qt/QtConvert.h"

namespace pelivar {

void PrepareModalWindow(QWidget& window)
{
    // Window-modal without a parent blocks no other window; exec() still waits for the answer.
    window.setWindowModality(Qt::WindowModal);
}

// Without its time-zone part, which a time of day does not have.
QString PickerTimeFormat()
{
    // A Romanian program shows no English AM/PM, whatever the system's own form.
    if (CurrentLanguage() == Language::Romanian)
        return QStringLiteral("HH:mm:ss");
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    format.remove(QRegularExpression(QStringLiteral("\\s*\\bt+\\b")));
    format = format.trimmed();
    if (!format.contains(QLatin1Char('s')))
        format = QStringLiteral("HH:mm:ss");
    return format;
}

QString DateFieldFormat()
{
    return CurrentLanguage() == Language::Romanian ? QStringLiteral("dd.MM.yyyy") : QStringLiteral("yyyy-MM-dd");
}

namespace {

// Widest of the times of day h:59:59: the hour's digits and the AM/PM text vary in width.
int WidestTime(const QFontMetrics& metrics)
{
    const QString format = PickerTimeFormat();
    int widest = 0;
    for (int hour = 0; hour < 24; ++hour)
        widest = std::max(widest, metrics.horizontalAdvance(QLocale::system().toString(QTime(hour, 59, 59), format)));
    return widest;
}

}  // namespace

Size MeasureDialogControl(DialogControl control, const std::string& text, const Font* font)
{
    const QFont qfont = font ? ToQFont(*font) : QApplication::font();
    const QFontMetrics metrics(qfont);
    const int advance = metrics.horizontalAdvance(ToQString(text));
    switch (control) {
    case DialogControl::EditBox: {
        // The style's size hint is for 17 'x'; the frame and margins around them stay, and the
        // text cursor after the last character needs a few pixels of its own.
        QLineEdit edit;
        edit.setFont(qfont);
        const QSize hint = edit.sizeHint();
        return {hint.width() - 17 * metrics.horizontalAdvance(QLatin1Char('x')) + advance + 3, hint.height()};
    }
    case DialogControl::TimePicker: {
        // The hint counts the texts of the earliest and latest times; another hour may be wider.
        QTimeEdit picker;
        picker.setFont(qfont);
        picker.setDisplayFormat(PickerTimeFormat());
        const QSize hint = picker.sizeHint();
        const QString format = PickerTimeFormat();
        const int counted = std::max(metrics.horizontalAdvance(QLocale::system().toString(QTime(0, 0), format)),
                                     metrics.horizontalAdvance(QLocale::system().toString(QTime(23, 59, 59), format)));
        return {hint.width() + std::max(0, WidestTime(metrics) - counted), hint.height()};
    }
    case DialogControl::Button: {
        QPushButton button;
        button.setFont(qfont);
        QStyle* style = button.style();
        const int margins =
            2 * (style->pixelMetric(QStyle::PM_ButtonMargin) + style->pixelMetric(QStyle::PM_DefaultFrameWidth));
        return {advance + margins, button.sizeHint().height()};
    }
    case DialogControl::DatePicker: {
        // The hint counts the widest date; a calendar drops down from the arrow.
        QDateEdit picker;
        picker.setFont(qfont);
        picker.setCalendarPopup(true);
        picker.setDisplayFormat(DateFieldFormat());
        return {picker.sizeHint().width(), picker.sizeHint().height()};
    }
    case DialogControl::ChoiceBox: {
        QComboBox choice;
        choice.setFont(qfont);
        choice.addItem(ToQString(text));
        return {choice.sizeHint().width(), choice.sizeHint().height()};
    }
    case DialogControl::Label:
        break;
    }
    return {advance, metrics.height()};
}

}  // namespace pelivar
