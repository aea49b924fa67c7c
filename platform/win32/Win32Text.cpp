#include "platform/win32/Win32Text.h"

#include <windows.h>

namespace pelivar {

std::string NarrowText(const wchar_t* text, std::size_t length)
{
    if (!text || length == 0)
        return {};
    int size = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    std::string result(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    if (size > 0)
        WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), result.data(), size, nullptr, nullptr);
    return result;
}

std::wstring WidenText(const std::string& text)
{
    if (text.empty())
        return {};
    int size = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(size > 0 ? static_cast<std::size_t>(size) : 0, L'\0');
    if (size > 0)
        MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), result.data(), size);
    return result;
}

std::string SystemCodePageMarks(std::string text)
{
    static const std::string utf8Ellipsis = "\xe2\x80\xa6";
    static const std::string ellipsis = [] {
        const wchar_t wide[] = {0x2026, 0};
        BOOL missing = FALSE;
        char narrow[8] = {};
        const int size = WideCharToMultiByte(CP_ACP, 0, wide, 1, narrow, sizeof narrow, nullptr, &missing);
        return size > 0 && !missing ? std::string(narrow, static_cast<std::size_t>(size)) : std::string("...");
    }();
    for (std::size_t at = text.find(utf8Ellipsis); at != std::string::npos; at = text.find(utf8Ellipsis, at))
        text.replace(at, utf8Ellipsis.size(), ellipsis);
    return text;
}

std::string SystemErrorText(unsigned long error, const char* module)
{
    DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    HMODULE from = module ? GetModuleHandleA(module) : nullptr;
    if (from)
        flags |= FORMAT_MESSAGE_FROM_HMODULE;
    char* text = nullptr;
    const DWORD length = FormatMessageA(flags, from, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string words = length ? std::string(text, length) : "error " + std::to_string(error);
    LocalFree(text);
    while (!words.empty() &&
           (words.back() == '\n' || words.back() == '\r' || words.back() == ' ' || words.back() == '.'))
        words.pop_back();
    return words;
}

}  // namespace pelivar
