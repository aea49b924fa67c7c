#include "platform/win32/Win32Folders.h"

#include <windows.h>
#include <shlobj.h>

#include "engine/Translation.h"
#include "platform/win32/Win32Text.h"

namespace pelivar {

namespace {

// The longest path the program makes in its folder, past the application-data folder:
// "\Pelivar\nbrfxrates2026.xml" and a replacement's suffix ".0123456789.tmp".
constexpr std::size_t LongestFileInFolder = 42;
// The file calls take paths of at most MAX_PATH characters with the terminating null; the
// profile and MSXML calls know no longer form.
constexpr std::size_t LongestPath = MAX_PATH - 1;

bool IsSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

bool IsDirectory(const std::wstring& path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring WithoutTrailingSeparators(std::wstring folder)
{
    while (!folder.empty() && IsSeparator(folder.back()))
        folder.pop_back();
    return folder;
}

// The roaming folder the user's shell folders name, expanded; "" when they name none.
std::wstring ShellFoldersSetting()
{
    const wchar_t* const key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    DWORD size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, key, L"AppData", RRF_RT_REG_SZ, nullptr, nullptr, &size) != ERROR_SUCCESS ||
        size < sizeof(wchar_t))
        return {};
    std::wstring value(size / sizeof(wchar_t), L'\0');
    if (RegGetValueW(HKEY_CURRENT_USER, key, L"AppData", RRF_RT_REG_SZ, nullptr, value.data(), &size) != ERROR_SUCCESS)
        return {};
    value.resize(lstrlenW(value.c_str()));
    return WithoutTrailingSeparators(value);
}

std::string FolderProblem(const std::wstring& folder);

// A long path with its middle left out, so that a message box can show it whole: a path has no
// blanks to break its line at.
std::string Shortened(const std::wstring& path)
{
    constexpr std::size_t Head = 60;
    constexpr std::size_t Tail = 40;
    if (path.size() <= Head + Tail + 20)
        return NarrowText(path);
    auto isLow = [](wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; };
    std::size_t headEnd = Head;
    std::size_t tailStart = path.size() - Tail;
    // Never between the two halves of a surrogate pair.
    if (isLow(path[headEnd]))
        --headEnd;
    if (isLow(path[tailStart]))
        --tailStart;
    return NarrowText(path.substr(0, headEnd)) + "\xE2\x80\xA6" + NarrowText(path.substr(tailStart));
}

// The folder as the system names it, without a trailing separator (a drive root comes back as
// "C:\"; the program appends "\Pelivar" itself); the system's words when it names none.
std::wstring RoamingAppData(std::string& why)
{
    wchar_t* path = nullptr;
    // Not verified: a folder that is not there yet is made later, as the program's own is.
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DONT_VERIFY, nullptr, &path);
    const std::wstring folder = WithoutTrailingSeparators(SUCCEEDED(result) && path ? path : L"");
    CoTaskMemFree(path);
    // A setting the shell cannot use (Wine's past MAX_PATH) gives the default folder instead,
    // which may be another user's: the setting is judged, and named, itself.
    const std::wstring setting = ShellFoldersSetting();
    if (!setting.empty() && !FolderProblem(setting).empty() &&
        CompareStringOrdinal(setting.c_str(), -1, folder.c_str(), -1, TRUE) != CSTR_EQUAL)
        return setting;
    if (folder.empty())
        why = FormatText(Tr("the application-data folder is unknown ({0})"),
                         {SystemErrorText(static_cast<unsigned long>(result))});
    return folder;
}

// Why folder cannot hold the program's files; "" when it can. Never another folder instead:
// a name changed to fit would be some other user's.
std::string FolderProblem(const std::wstring& folder)
{
    if (!ValidUtf16(folder)) {
        std::wstring shown = folder;
        for (wchar_t& c : shown)
            c = c >= 0xD800 && c <= 0xDFFF ? L'?' : c;
        return FormatText(Tr("the folder name cannot be used: {0} is not valid Unicode"), {NarrowText(shown)});
    }
    if (folder.size() + LongestFileInFolder > LongestPath)
        return FormatText(Tr("the folder name cannot be used: {0} is {1} characters long, and the paths of the files "
                             "kept in it would pass the {2} characters Windows allows"),
                          {Shortened(folder), std::to_string(folder.size()), std::to_string(LongestPath)});
    return {};
}

}  // namespace

std::string Win32Folders::AppDataFolder() const
{
    std::string why;
    const std::wstring folder = RoamingAppData(why);
    return folder.empty() || !FolderProblem(folder).empty() ? std::string() : NarrowText(folder);
}

std::string Win32Folders::AppDataProblem() const
{
    std::string why;
    const std::wstring folder = RoamingAppData(why);
    return folder.empty() ? why : FolderProblem(folder);
}

std::string Win32Folders::ExecutableName() const
{
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return "Pelivar.exe";
        if (length < buffer.size()) {
            buffer.resize(length);
            break;
        }
        if (buffer.size() >= 32768)
            return "Pelivar.exe";
        buffer.resize(buffer.size() * 2);
    }
    const std::wstring::size_type slash = buffer.find_last_of(L"\\/");
    const std::string name = NarrowText(slash == std::wstring::npos ? buffer : buffer.substr(slash + 1));
    return name.empty() ? "Pelivar.exe" : name;
}

bool Win32Folders::CreateFolder(const std::string& path) const
{
    if (path.empty())
        return false;
    const std::wstring wide = WidenText(path);
    if (IsDirectory(wide))
        return true;
    std::wstring::size_type slash = wide.find_last_of(L"\\/");
    // Stop at the drive ("C:") or a UNC share; those cannot be created.
    if (slash != std::wstring::npos && slash > 0 && wide[slash - 1] != L':' && !IsSeparator(wide[slash - 1]) &&
        !CreateFolder(path.substr(0, path.find_last_of("\\/"))))
        return false;
    return (CreateDirectoryW(wide.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) && IsDirectory(wide);
}

}  // namespace pelivar
