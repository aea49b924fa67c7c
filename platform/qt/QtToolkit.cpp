/*
 * Answers the program's interface calls with Qt: it owns the application object, runs its event
 * loop, makes the windows, timers, tray icon and menu, and shows the modal boxes. Run blocks in
 * the event loop, which delivers clicks, ticks, results of background work and the calls of later
 * starts, until Terminate. A created object belongs to its caller, who must release its widgets
 * before the toolkit goes, as they need the application object.
 */
#include "platform/qt/QtToolkit.h"

#include <algorithm>

#include <QClipboard>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QScreen>
#include <QUrl>

#include "platform/qt/QtAppIcon.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/QtDialogSupport.h"
#include "platform/qt/QtDrawnWindow.h"
#include "platform/qt/QtFormWindow.h"
#include "platform/qt/QtPopupForm.h"
#include "platform/qt/QtPopupMenu.h"
#include "platform/qt/QtTimer.h"
#include "platform/qt/QtTrayIcon.h"

namespace pelivar {

// Members are built in the order the header declares them: the application object exists before
// ApplicationIcon runs, and m_previousLocale, absent from this list, copies the default locale
// before the body can replace it.
QtToolkit::QtToolkit(int& argc, char** argv)
    : m_application(argc, argv),
      m_icon(ApplicationIcon()),
      // A queued call on the application object runs on its thread, the user-interface thread,
      // and is dropped with it.
      m_workers([app = &m_application](std::function<void()> done) {
          QMetaObject::invokeMethod(app, std::move(done), Qt::QueuedConnection);
      })
{
    // The program lives in the tray: closing a dialog must not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(m_icon);
    // Qt's own texts are English in its source, so English needs no translator.
    if (CurrentLanguage() != Language::English)
        QCoreApplication::installTranslator(&m_translator);
    // The calendar pop-up names its months and weekdays by Qt's default locale, which is the
    // system's: a Romanian program under another locale (the language key, LANGUAGE) would show
    // them in English.
    if (CurrentLanguage() == Language::Romanian && QLocale().language() != QLocale::Romanian)
        QLocale::setDefault(QLocale(QLocale::Romanian, QLocale::Romania));
}

QtToolkit::~QtToolkit()
{
    // The default locale belongs to the whole process and would otherwise stay changed after the
    // toolkit.
    QLocale::setDefault(m_previousLocale);
}

void QtToolkit::SetTitle(const std::string& title)
{
    m_title = title;
}

std::string QtToolkit::Title() const
{
    return m_title;
}

// Qt has no application window of its own, so there is nothing to keep off the task bar.
void QtToolkit::HideApplicationWindow() {}

int QtToolkit::Run()
{
    return QApplication::exec();
}

void QtToolkit::Terminate()
{
    // Does nothing before Run has entered the loop; afterwards Run returns 0.
    QApplication::quit();
}

Point QtToolkit::CursorPos() const
{
    const QPoint pos = QCursor::pos();
    return {pos.x(), pos.y()};
}

ScreenArea QtToolkit::ScreenAt(Point at) const
{
    const QPoint point(at.x, at.y);
    QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen) {
        // Off every screen: the one whose edge is nearest.
        long nearest = -1;
        for (QScreen* candidate : QGuiApplication::screens()) {
            const QRect r = candidate->geometry();
            // Distance to the rectangle per axis, 0 within its span. For a screen 1920 wide at 0,
            // right() is 1919, so x = 2000 gives max(-2000, 0, 81) = 81. Squares are compared, and
            // on a tie the earlier screen stays.
            const long dx = std::max({r.left() - point.x(), 0, point.x() - r.right()});
            const long dy = std::max({r.top() - point.y(), 0, point.y() - r.bottom()});
            if (nearest < 0 || dx * dx + dy * dy < nearest) {
                nearest = dx * dx + dy * dy;
                screen = candidate;
            }
        }
    }
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Reached without a screen only when Qt lists none.
    if (!screen)
        return {};
    // The whole screen; the work area below leaves out panels and task bars.
    const QRect bounds = screen->geometry();
    const QRect work = screen->availableGeometry();
    return {{bounds.x(), bounds.y(), bounds.width(), bounds.height()},
            {work.x(), work.y(), work.width(), work.height()}};
}

Size QtToolkit::MeasureControl(DialogControl control, const std::string& text, const Font* font) const
{
    return MeasureDialogControl(control, text, font);
}

void QtToolkit::OpenAddress(const std::string& address)
{
    QDesktopServices::openUrl(QUrl(ToQString(address)));
}

std::unique_ptr<PopupForm> QtToolkit::CreatePopupForm()
{
    return std::make_unique<QtPopupForm>();
}

std::unique_ptr<Timer> QtToolkit::CreateTimer(const std::string& /*role*/)
{
    return std::make_unique<QtTimer>();
}

std::unique_ptr<TrayIcon> QtToolkit::CreateTrayIcon()
{
    return std::make_unique<QtTrayIcon>(m_icon);
}

std::unique_ptr<PopupMenu> QtToolkit::CreatePopupMenu()
{
    return std::make_unique<QtPopupMenu>();
}

std::unique_ptr<DrawnWindow> QtToolkit::CreateDrawnWindow()
{
    return std::make_unique<QtDrawnWindow>();
}

std::unique_ptr<FormWindow> QtToolkit::CreateFormWindow()
{
    return std::make_unique<QtFormWindow>();
}

void QtToolkit::CopyText(const std::string& text)
{
    QGuiApplication::clipboard()->setText(ToQString(text));
}

bool QtToolkit::AnswerLaterStarts(const std::string& name, std::function<void()> onLaterStart)
{
    return m_laterStarts.Answer(QDBusConnection::sessionBus(), name, std::move(onLaterStart));
}

bool QtToolkit::AskRunningProgram(const std::string& name)
{
    // Blocks the caller: retries go on for 2 s and the last call may wait 3 s more, so about 5 s
    // at worst.
    return QtLaterStarts::Ask(QDBusConnection::sessionBus(), name);
}

void QtToolkit::RunInBackground(std::function<void()> work, std::function<void()> done)
{
    // work must not touch widgets; done may, as it comes back through the constructor's queued
    // call and so needs a running event loop.
    m_workers.Start(std::move(work), std::move(done));
}

void QtToolkit::ShowMessage(const std::string& text, MessageKind kind)
{
    ShowMessageBox(kind == MessageKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon, text);
}

void QtToolkit::ShowErrorReport(const std::string& text)
{
    ShowMessageBox(QMessageBox::Critical, text);
}

std::optional<std::string> QtToolkit::AskSaveFile(const SaveFileRequest& request)
{
    // The kind "Text files" with the extension "txt" gives the filter "Text files (*.txt)"; the
    // extension comes without its dot.
    QFileDialog dialog(nullptr, ToQString(request.title), QDir::home().filePath(ToQString(request.suggestedName)),
                       ToQString(request.kindName) + " (*." + ToQString(request.extension) + ")");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A name typed without a suffix gets this one: "rates" becomes "rates.txt".
    dialog.setDefaultSuffix(ToQString(request.extension));
    PrepareModalWindow(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return ToStdString(dialog.selectedFiles().front());
}

void QtToolkit::ShowMessageBox(int icon, const std::string& text)
{
    QMessageBox box(static_cast<QMessageBox::Icon>(icon), ToQString(m_title), ToQString(text), QMessageBox::Ok);
    // Messages may carry paths and texts from outside the program.
    box.setTextFormat(Qt::PlainText);
    PrepareModalWindow(box);
    // Runs a nested event loop, so timers and queued calls still arrive while the box is open.
    box.exec();
}

}  // namespace pelivar
