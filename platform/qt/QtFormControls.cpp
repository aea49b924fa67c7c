#include "platform/qt/QtFormControls.h"

#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>
#include <QTimeEdit>

#include <optional>

#include "engine/DateTime.h"
#include "platform/qt/QtDialogSupport.h"
#include "ui/toolkit/TypedDate.h"

namespace pelivar {

namespace {

class QtFormEdit : public FormEdit {
public:
    explicit QtFormEdit(QWidget* parent) : m_edit(parent)
    {
        QObject::connect(m_edit.get(), &QLineEdit::textEdited, [this] {
            if (m_onEdit)
                m_onEdit();
        });
    }
    void SetBounds(const Rect& bounds) override { m_edit.Place(bounds); }
    void SetText(const std::string& text) override { m_edit.get()->setText(ToQString(text)); }
    std::string Text() const override { return ToStdString(m_edit.get()->text()); }
    void SetOnEdit(std::function<void()> onEdit) override { m_onEdit = std::move(onEdit); }

private:
    OwnedWidget<QLineEdit> m_edit;
    std::function<void()> m_onEdit;
};

// A date field that takes a whole date as people type or paste it: typed over from any place
// (after Home, "2021-01-04" or "20210104" writes over the date shown, the separators stepped
// over), typed over the selected text, or pasted; in yyyy-mm-dd, yyyymmdd or the user's short
// date form. Qt's own field edits one part at a time and takes neither. A whole date is taken
// as its last digit is typed; what is left unfinished is read when the field is left or Enter
// is pressed. The arrow keys, the wheel and the calendar work as in any date field.
class TypedDateEdit : public QDateEdit {
public:
    explicit TypedDateEdit(QWidget* parent) : QDateEdit(parent)
    {
        setCalendarPopup(true);
        setDisplayFormat(DateFieldFormat());
        setDateRange(QDate(1900, 1, 1), QDate(9999, 12, 31));
        // Only a whole date is taken: no date half typed over is chosen on the way.
        setKeyboardTracking(false);
    }

protected:
    QValidator::State validate(QString& input, int& position) const override
    {
        (void)position;
        if (Read(input))
            return QValidator::Acceptable;
        for (const QChar c : input) {
            if (!c.isDigit() && !IsSeparator(c) && c != u' ')
                return QValidator::Invalid;
        }
        return input.size() <= 12 ? QValidator::Intermediate : QValidator::Invalid;
    }
    void fixup(QString& input) const override
    {
        // An unfinished date goes back to the one chosen.
        if (!Read(input))
            input = textFromDateTime(dateTime());
    }
    QDateTime dateTimeFromText(const QString& text) const override
    {
        if (const std::optional<QDate> date = Read(text))
            return QDateTime(*date, QTime(0, 0));
        return dateTime();
    }
    QString textFromDateTime(const QDateTime& value) const override { return value.date().toString(DateFieldFormat()); }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->matches(QKeySequence::Paste)) {
            if (const std::optional<QDate> date = Read(QGuiApplication::clipboard()->text()))
                Take(*date);
            return;
        }
        const QString typed = event->text();
        const bool control = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if (control || typed.size() != 1 || !(typed[0].isDigit() || IsSeparator(typed[0]))) {
            QDateEdit::keyPressEvent(event);
            return;
        }
        TypeOver(typed[0]);
    }

private:
    static bool IsSeparator(QChar c) { return c == u'-' || c == u'.' || c == u'/'; }

    std::optional<QDate> Read(const QString& text) const
    {
        const std::string typed = ToStdString(text.trimmed());
        std::optional<CalendarDate> day = ReadTypedDate(typed, ToStdString(locale().dateFormat(QLocale::ShortFormat)));
        // The form the field shows, also where the system's short form is another; yyyy-mm-dd is
        // read already, and only with two-digit parts, so that "2026-04-1" is not taken halfway.
        const QString shown = DateFieldFormat();
        if (!day && shown != QStringLiteral("yyyy-MM-dd"))
            day = ReadTypedDate(typed, ToStdString(shown));
        if (!day)
            return std::nullopt;
        const QDate date(day->year, day->month, day->day);
        if (date < minimumDate() || date > maximumDate())
            return std::nullopt;
        return date;
    }

    void Take(const QDate& date)
    {
        setDate(date);
        // setDate leaves the text alone while the old date is the same.
        lineEdit()->setText(textFromDateTime(QDateTime(date, QTime(0, 0))));
        lineEdit()->selectAll();
    }

    // A digit writes over the one under the cursor or at the start of the selected part
    // (stepping over a separator), a separator steps over one; over the whole text selected
    // either starts it afresh. A whole date typed up to its end is taken.
    void TypeOver(QChar c)
    {
        QLineEdit* edit = lineEdit();
        QString text = edit->text();
        int at = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
        if (edit->selectedText().size() == text.size() && !text.isEmpty()) {
            // All of it selected: typed afresh.
            text = c;
            at = 1;
        } else if (c.isDigit()) {
            // A part selected (the field selects the year as it takes the focus) is written over
            // like the rest.
            if (at < text.size() && IsSeparator(text[at]))
                ++at;
            if (at < text.size())
                text[at] = c;
            else if (text.size() < 10)
                text.append(c);
            else
                return;
            ++at;
        } else if (at < text.size() && IsSeparator(text[at])) {
            ++at;
        } else if (text.size() < 10) {
            text.insert(at++, c);
        } else {
            return;
        }
        {
            // Qt's field would take the text at once as the cursor moves on to another part.
            const QSignalBlocker quiet(edit);
            edit->setText(text);
            edit->setCursorPosition(at);
        }
        if (at == text.size()) {
            if (const std::optional<QDate> date = Read(text))
                Take(*date);
        }
    }
};

class QtFormDateField : public FormDateField {
public:
    explicit QtFormDateField(QWidget* parent) : m_picker(parent)
    {
        QObject::connect(m_picker.get(), &QDateEdit::dateChanged, [this] {
            if (m_onChange)
                m_onChange();
        });
    }
    void SetBounds(const Rect& bounds) override { m_picker.Place(bounds); }
    void SetDate(CalendarDate date) override
    {
        const QSignalBlocker quiet(m_picker.get());
        m_picker.get()->setDate(QDate(date.year, date.month, date.day));
    }
    CalendarDate Date() const override
    {
        const QDate date = m_picker.get()->date();
        return {date.year(), date.month(), date.day()};
    }
    void SetOnChange(std::function<void()> onChange) override { m_onChange = std::move(onChange); }

private:
    OwnedWidget<TypedDateEdit> m_picker;
    std::function<void()> m_onChange;
};

class QtFormChoice : public FormChoice {
public:
    explicit QtFormChoice(QWidget* parent) : m_choice(parent)
    {
        QObject::connect(m_choice.get(), &QComboBox::activated, [this] {
            if (m_onChange)
                m_onChange();
        });
    }
    void SetBounds(const Rect& bounds) override { m_choice.Place(bounds); }
    void SetItems(const std::vector<std::string>& items) override
    {
        const QSignalBlocker quiet(m_choice.get());
        m_choice.get()->clear();
        for (const std::string& item : items)
            m_choice.get()->addItem(ToQString(item));
        m_choice.get()->setCurrentIndex(items.empty() ? -1 : 0);
    }
    void Choose(int index) override
    {
        const QSignalBlocker quiet(m_choice.get());
        m_choice.get()->setCurrentIndex(index);
    }
    int Chosen() const override { return m_choice.get()->currentIndex(); }
    void SetOnChange(std::function<void()> onChange) override { m_onChange = std::move(onChange); }

private:
    OwnedWidget<QComboBox> m_choice;
    std::function<void()> m_onChange;
};

class QtFormTimeField : public FormTimeField {
public:
    explicit QtFormTimeField(QWidget* parent) : m_picker(parent)
    {
        m_picker.get()->setDisplayFormat(PickerTimeFormat());
    }
    void SetBounds(const Rect& bounds) override { m_picker.Place(bounds); }
    void SetTime(double timeOfDay) override
    {
        m_picker.get()->setTime(QTime::fromMSecsSinceStartOfDay(SecondOfDay(timeOfDay) * 1000));
    }
    double Time() const override
    {
        return static_cast<double>(m_picker.get()->time().msecsSinceStartOfDay()) / (24 * 60 * 60 * 1000);
    }

private:
    OwnedWidget<QTimeEdit> m_picker;
};

class QtFormFrame : public FormFrame {
public:
    QtFormFrame(QWidget* parent, FrameStyle style) : m_frame(parent)
    {
        if (style == FrameStyle::Panel) {
            m_frame.get()->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            m_frame.get()->setLineWidth(2);
        } else {
            m_frame.get()->setFrameStyle(QFrame::Box | QFrame::Sunken);
        }
        // Under the controls made before it too.
        m_frame.get()->lower();
    }
    void SetBounds(const Rect& bounds) override { m_frame.Place(bounds); }

private:
    OwnedWidget<QFrame> m_frame;
};

}  // namespace

std::unique_ptr<FormEdit> CreateQtFormEdit(QWidget* parent)
{
    return std::make_unique<QtFormEdit>(parent);
}

std::unique_ptr<FormDateField> CreateQtFormDateField(QWidget* parent)
{
    return std::make_unique<QtFormDateField>(parent);
}

std::unique_ptr<FormChoice> CreateQtFormChoice(QWidget* parent)
{
    return std::make_unique<QtFormChoice>(parent);
}

std::unique_ptr<FormTimeField> CreateQtFormTimeField(QWidget* parent)
{
    return std::make_unique<QtFormTimeField>(parent);
}

std::unique_ptr<FormFrame> CreateQtFormFrame(QWidget* parent, FrameStyle style)
{
    return std::make_unique<QtFormFrame>(parent, style);
}

}  // namespace pelivar
