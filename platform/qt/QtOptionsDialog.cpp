/*
 * Builds a fixed-size modal dialog from the rectangles and texts in its arguments, without a Qt
 * layout. The constructor creates, places and connects the widgets; Run then blocks until the
 * dialog closes and reads the two inputs back only if the user accepted. The widgets are children
 * of the dialog, which deletes them.
 */
#include "platform/qt/QtOptionsDialog.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>

#include "engine/DateTime.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/QtDialogSupport.h"

namespace pelivar {

namespace {

QTime ToQTime(double timeOfDay)
{
    return QTime::fromMSecsSinceStartOfDay(SecondOfDay(timeOfDay) * 1000);
}

double ToTimeOfDay(QTime time)
{
    // A fraction of a day: 06:00 is 21,600,000 of 86,400,000 ms, so 0.25. The cast matters, as
    // integer division would give 0 for every time.
    return static_cast<double>(time.msecsSinceStartOfDay()) / (24 * 60 * 60 * 1000);
}

QLabel* AddText(QWidget* parent, const DialogText& text)
{
    auto* label = new QLabel(ToQString(text.text), parent);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(ToQRect(text.bounds));
    return label;
}

QPushButton* AddButton(QWidget* parent, const DialogText& text)
{
    auto* button = new QPushButton(ToQString(text.text), parent);
    button->setGeometry(ToQRect(text.bounds));
    return button;
}

}  // namespace

QtOptionsDialog::QtOptionsDialog(const OptionsDialogArgs& args)
    : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(ToQString(args.caption));
    setFixedSize(args.clientSize.width, args.clientSize.height);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    auto* bevel = new QFrame(this);
    bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    bevel->setGeometry(ToQRect(args.bevel));

    AddText(this, args.currenciesLabel);
    AddText(this, args.timeLabel);

    m_currencies = new QLineEdit(ToQString(args.currencies), this);
    m_currencies->setGeometry(ToQRect(args.currenciesEdit));

    m_time = new QTimeEdit(ToQTime(args.timeOfDay), this);
    m_time->setDisplayFormat(PickerTimeFormat());
    m_time->setGeometry(ToQRect(args.timePicker));

    QPushButton* ok = AddButton(this, args.okButton);
    ok->setDefault(true);
    ok->setAutoDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    QPushButton* cancel = AddButton(this, args.cancelButton);
    // An auto-default button takes over Enter while it has the focus. With this off, Enter still
    // means OK when the focus is on Cancel.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    setTabOrder(m_currencies, m_time);
    setTabOrder(m_time, ok);
    setTabOrder(ok, cancel);
    m_currencies->setFocus();

    PrepareModalWindow(*this);
    CentreOnScreen(*this);
}

OptionsDialogResult QtOptionsDialog::Run()
{
    OptionsDialogResult result;
    // Cancel, Esc and the close box all end as rejected; the other fields of the result then keep
    // their initial values.
    result.ok = exec() == QDialog::Accepted;
    if (result.ok) {
        result.currencies = ToStdString(m_currencies->text());
        result.timeOfDay = ToTimeOfDay(m_time->time());
    }
    return result;
}

}  // namespace pelivar
