#pragma once
#include <windows.h>

#include "platform/win32/Win32AppWindow.h"
#include "platform/win32/Win32LaterStarts.h"
#include "ui/toolkit/Toolkit.h"
#include "platform/win32/Win32WorkerThreads.h"

namespace pelivar {

// Plain Win32 windows, the shell's tray and the common controls.
class Win32Toolkit : public Toolkit {
public:
    Win32Toolkit();
    ~Win32Toolkit() override;

    void SetTitle(const std::string& title) override { m_app.SetTitle(title); }
    std::string Title() const override { return m_app.Title(); }
    void HideApplicationWindow() override;
    int Run() override;
    void Terminate() override;
    // WM_CLOSE and WM_ENDSESSION to the hidden window; the program also asks to be started
    // again after an update or a restart of Windows.
    void SetOnSystemEnd(std::function<void()> onSystemEnd) override;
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
    // CF_UNICODETEXT, from UTF-8.
    void CopyText(const std::string& text) override;
    bool AnswerLaterStarts(const std::string& name, std::function<void()> onLaterStart) override
    {
        return m_laterStarts.Answer(name, std::move(onLaterStart));
    }
    bool AskRunningProgram(const std::string& name) override { return Win32LaterStarts::Ask(name); }
    void RunInBackground(std::function<void()> work, std::function<void()> done) override;

    void ShowMessage(const std::string& text, MessageKind kind) override;
    void ShowErrorReport(const std::string& text) override { m_app.ShowErrorReport(text); }
    std::optional<std::string> AskSaveFile(const SaveFileRequest& request) override;

private:
    Win32AppWindow m_app;
    HICON m_icon;
    Win32LaterStarts m_laterStarts;
    // Last member: its threads are joined while the application window still takes their posts.
    Win32WorkerThreads m_workers;
};

}  // namespace pelivar
