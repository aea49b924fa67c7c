#include "cli/TerminalOutput.h"

#include <algorithm>

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include "platform/win32/Win32Text.h"
#endif

namespace pelivar {

void Print(std::FILE* stream, const std::string& text)
{
#ifdef _WIN32
    // A console shows 8-bit text in its own code page (437 or 852 often), where neither the
    // UTF-8 nor the system code page's bytes read right.
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
        std::fflush(stream);
        const std::wstring wide = WidenText(text);
        for (std::size_t at = 0; at < wide.size();) {
            // In pieces: old consoles refuse one write of more than some 64 KB.
            const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(wide.size() - at, 8192));
            DWORD written = 0;
            if (!WriteConsoleW(handle, wide.data() + at, piece, &written, nullptr) || written == 0)
                break;
            at += written;
        }
        return;
    }
#endif
    // stdio rather than iostreams: they would make the Windows program four times its size.
    std::fwrite(text.data(), 1, text.size(), stream);
}

}  // namespace pelivar
