/*
 * Converts text between UTF-8, UTF-16 and the system code page, and words system error codes. Each
 * conversion calls the API twice, once for the size and once to fill a string of that size, and a
 * failed first call gives empty text. UTF-16 is the middle step between the two 8-bit forms.
 */
#include "platform/win32/Win32Text.h"

#include <windows.h>

namespace pelivar {

std::string NarrowText(const wchar_t* text, std::size_t length)
{
    // The API treats a zero length as an error, so empty text is answered here.
    if (!text || length == 0)
        return {};
    // WC_ERR_INVALID_CHARS: a name with a lone surrogate must not turn into another name.
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, static_cast<int>(length), nullptr, 0,
                                         nullptr, nullptr);
    std::string result(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, static_cast<int>(length), result.data(), size, nullptr,
                            nullptr);
    return result;
}

std::string NarrowText(const std::wstring& text)
{
    return NarrowText(text.data(), text.size());
}

bool ValidUtf16(const std::wstring& text)
{
    // NarrowText gives "" for non-empty text only when the conversion failed, which is the sign of
    // an unpaired surrogate.
    return text.empty() || !NarrowText(text).empty();
}

std::wstring WidenText(const std::string& text)
{
    if (text.empty())
        return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(size > 0 ? static_cast<std::size_t>(size) : 0, L'\0');
    if (size > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size);
    return result;
}

std::string SystemCodePageMarks(const std::string& text)
{
    std::wstring wide = WidenText(text);
    std::string result;
    // Converts the text between ellipses piece by piece, so that the mark itself never reaches the
    // code page conversion: "a…b" gives "a", the mark's own form, then "b". After a mark at the
    // very end, start equals the size and the next pass ends the loop.
    for (std::size_t start = 0; start <= wide.size();) {
        std::size_t end = wide.find(L'\x2026', start);
        if (end == std::wstring::npos)
            end = wide.size();
        if (end > start) {
            const int length = static_cast<int>(end - start);
            const int size = WideCharToMultiByte(CP_ACP, 0, wide.data() + start, length, nullptr, 0, nullptr, nullptr);
            std::string piece(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
            if (size > 0)
                WideCharToMultiByte(CP_ACP, 0, wide.data() + start, length, piece.data(), size, nullptr, nullptr);
            result += piece;
        }
        if (end == wide.size())
            break;
        // Worked out once per run. The missing flag is set when the code page would put its
        // default character for the mark.
        static const std::string ellipsis = [] {
            const wchar_t mark[] = {0x2026, 0};
            BOOL missing = FALSE;
            char narrow[8] = {};
            const int size = WideCharToMultiByte(CP_ACP, 0, mark, 1, narrow, sizeof narrow, nullptr, &missing);
            return size > 0 && !missing ? std::string(narrow, static_cast<std::size_t>(size)) : std::string("...");
        }();
        result += ellipsis;
        start = end + 1;
    }
    return result;
}

std::string FromSystemCodePage(const std::string& text)
{
    if (text.empty())
        return {};
    const int size = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(size > 0 ? static_cast<std::size_t>(size) : 0, L'\0');
    if (size > 0)
        MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return NarrowText(wide);
}

std::string SystemErrorText(unsigned long error, const char* module)
{
    DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    // Finds a module that is already loaded and does not load one; without it the system's
    // messages alone are searched.
    HMODULE from = module ? GetModuleHandleA(module) : nullptr;
    if (from)
        flags |= FORMAT_MESSAGE_FROM_HMODULE;
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(flags, from, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string words = length ? NarrowText(text, length) : "error " + std::to_string(error);
    // FormatMessageW allocated the buffer; after a failure the pointer is still null, which
    // LocalFree accepts.
    LocalFree(text);
    // "Access is denied.\r\n" becomes "Access is denied", ready to stand inside a longer sentence.
    while (!words.empty() &&
           (words.back() == '\n' || words.back() == '\r' || words.back() == ' ' || words.back() == '.'))
        words.pop_back();
    return words;
}

}  // namespace pelivar
