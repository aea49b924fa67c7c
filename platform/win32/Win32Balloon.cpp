#include "platform/win32/Win32Balloon.h"

#include <algorithm>

#include "platform/win32/Win32Text.h"

namespace pelivar {

namespace {

// Copies as much of text as the field holds, its terminator included.
template <std::size_t N>
void CopyField(wchar_t (&field)[N], const std::wstring& text)
{
    std::fill(std::begin(field), std::end(field), L'\0');
    std::copy_n(text.begin(), std::min(text.size(), N - 1), field);
}

}  // namespace

Win32Balloon::Win32Balloon(HWND window, UINT id)
{
    // The record's whole later size: the balloon's fields and its flags need it.
    m_data.cbSize = sizeof m_data;
    m_data.hWnd = window;
    m_data.uID = id;
}

bool Win32Balloon::Show(const std::string& title, const std::string& text, bool quiet)
{
    // Only the balloon: the icon, its tip and its message stay as the icon's record set them.
    m_data.uFlags = NIF_INFO;
    CopyField(m_data.szInfoTitle, WidenText(title));
    // An empty text takes a balloon back, so a notice always has one.
    CopyField(m_data.szInfo, WidenText(text.empty() ? title : text));
    m_data.dwInfoFlags = (quiet ? NIIF_NONE : NIIF_INFO) | NIIF_NOSOUND | NIIF_RESPECT_QUIET_TIME;
    m_up = Shell_NotifyIconW(NIM_MODIFY, &m_data) != FALSE;
    return m_up;
}

void Win32Balloon::Hide()
{
    if (!m_up)
        return;
    m_up = false;
    m_data.uFlags = NIF_INFO;
    CopyField(m_data.szInfoTitle, L"");
    CopyField(m_data.szInfo, L"");
    Shell_NotifyIconW(NIM_MODIFY, &m_data);
}

}  // namespace pelivar
