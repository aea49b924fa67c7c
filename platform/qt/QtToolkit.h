#pragma once
// The toolkit on Qt 6 Widgets: the application object and the factory of the program's windows.

#include <QApplication>
#include <QIcon>
#include <QLocale>

#include <memory>

#include "ui/toolkit/Toolkit.h"
#include "platform/qt/QtLaterStarts.h"
#include "platform/qt/QtTranslator.h"
#include "platform/qt/QtWorkerThreads.h"

namespace pelivar {

class QtToolkit : public Toolkit {
public:
    // argc must outlive the toolkit (Qt keeps a reference to it). The language (UseLanguage) is
    // chosen before: Qt's own texts follow it.
    QtToolkit(int& argc, char** argv);
    ~QtToolkit() override;

    void SetTitle(const std::string& title) override;
    std::string Title() const override;
    void HideApplicationWindow() override;
    int Run() override;
    void Terminate() override;
    Point CursorPos() const override;
    ScreenArea ScreenAt(Point at) const override;
    Size MeasureControl(DialogControl control, const std::string& text, const Font* font) const override;
    void OpenAddress(const std::string& address) override;

    std::unique_ptr<PopupForm> CreatePopupForm() override;
    std::unique_ptr<Timer> CreateTimer(const std::string& role) override;
    std::unique_ptr<TrayIcon> CreateTrayIcon() override;
    std::unique_ptr<PopupMenu> CreatePopupMenu() override;
    std::unique_ptr<DrawnWindow> CreateDrawnWindow() override;
    std::unique_ptr<FormWindow> CreateFormWindow() override;
    void CopyText(const std::string& text) override;
    bool AnswerLaterStarts(const std::string& name, std::function<void()> onLaterStart) override;
    bool AskRunningProgram(const std::string& name) override;
    void RunInBackground(std::function<void()> work, std::function<void()> done) override;

    void ShowMessage(const std::string& text, MessageKind kind) override;
    void ShowErrorReport(const std::string& text) override;
    std::optional<std::string> AskSaveFile(const SaveFileRequest& request) override;

private:
    void ShowMessageBox(int icon, const std::string& text);

    QApplication m_application;
    // Qt's own texts in the language the program chose before the toolkit was made.
    QtCatalogueTranslator m_translator;
    // Qt's default locale before the toolkit chose one for its calendars, given back at the end.
    QLocale m_previousLocale;
    QIcon m_icon;
    std::string m_title;
    QtLaterStarts m_laterStarts;
    // Last member: its threads are joined before the application object goes.
    QtWorkerThreads m_workers;
};

}  // namespace pelivar
