/*
 * Converts text between UTF-16 and the system code page, and turns error codes into words. Both
 * conversions call the system twice, first with no buffer to learn the size, then to fill a string
 * of that size. A failed measurement gives an empty string.
 */
#include "platform/win32/Win32Text.h"

#include <windows.h>

namespace pelivar {

std::string NarrowText(const wchar_t* text, std::size_t length)
{
    if (!text || length == 0)
        return {};
    // The explicit length means that no terminator is needed in the input or counted in the
    // result.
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

std::string SystemErrorText(unsigned long error, const char* module)
{
    DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    // GetModuleHandle finds only modules already loaded; for others the system's messages alone
    // are searched.
    HMODULE from = module ? GetModuleHandleA(module) : nullptr;
    if (from)
        flags |= FORMAT_MESSAGE_FROM_HMODULE;
    char* text = nullptr;
    // With ALLOCATE_BUFFER the function stores a pointer to its own buffer in text, hence the
    // cast; LocalFree below releases it and accepts null after a failure.
    const DWORD length = FormatMessageA(flags, from, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string words = length ? std::string(text, length) : "error " + std::to_string(error);
    LocalFree(text);
    while (!words.empty() &&
           (words.back() == '\n' || words.back() == '\r' || words.back() == ' ' || words.back() == '.'))
        words.pop_back();
    return words;
}

}  // namespace pelivar
