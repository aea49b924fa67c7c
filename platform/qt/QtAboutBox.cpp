/*
 * Builds a fixed-size dialog from texts, fonts and pixel bounds that arrive ready in the
 * arguments, and runs it until it is dismissed. No Qt layout manager takes part, so a longer text
 * or a larger font needs new bounds from the caller. The constructor does all the set-up; Run only
 * enters the dialog's event loop.
 */
#include "platform/qt/QtAboutBox.h"

#include <QFrame>
#include <QPushButton>

#include "platform/qt/QtConvert.h"
#include "platform/qt/QtDialogSupport.h"
#include "platform/qt/QtLabel.h"

namespace pelivar {

namespace {

// The labels belong to the dialog's widget tree, which deletes them with the box.
QtLabel* AddLabel(QWidget* parent, const DialogLabel& label)
{
    auto* widget = new QtLabel(parent, nullptr);
    widget->SetFont(label.font);
    widget->SetCaption(label.text);
    widget->SetBounds(label.bounds);
    return widget;
}

}  // namespace

QtAboutBox::QtAboutBox(const AboutBoxArgs& args)
    : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(ToQString(args.caption));
    setFixedSize(args.clientSize.width, args.clientSize.height);
    setFont(ToQFont(args.font));
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(2);
    panel->setGeometry(ToQRect(args.panel));

    AddLabel(panel, args.productName);
    AddLabel(panel, args.version);
    AddLabel(panel, args.copyright);
    QtLabel* link = AddLabel(panel, args.link);
    link->SetHandCursor(true);
    link->SetHint(args.linkHint);
    link->SetOnClick(args.onLinkClick);

    auto* ok = new QPushButton(ToQString(args.okButton.text), this);
    // These bounds count from the dialog's corner, because the button is the dialog's child and
    // not the panel's.
    ok->setGeometry(ToQRect(args.okButton.bounds));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    PrepareModalWindow(*this);
    // Centring reads the window's width and height, so it must come after setFixedSize.
    CentreOnScreen(*this);
}

void QtAboutBox::Run()
{
    exec();
}

}  // namespace pelivar
