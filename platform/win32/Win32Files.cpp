#include "Win32Files.h"

#include <windows.h>


namespace pelivar {

namespace {

class Win32ReplacementFile : public ReplacementFile {
public:
    Win32ReplacementFile(std::string target, std::string tempPath, HANDLE file)
        : m_target(std::move(target)), m_tempPath(std::move(tempPath)), m_file(file)
    {
    }

    ~Win32ReplacementFile() override
    {
        if (m_file != INVALID_HANDLE_VALUE)
            CloseHandle(m_file);
        if (!m_committed)
            DeleteFileA(m_tempPath.c_str());
    }

    bool Write(const char* data, std::size_t size) override
    {
        while (size > 0 && m_file != INVALID_HANDLE_VALUE) {
            DWORD piece = size > 0x10000000 ? 0x10000000 : static_cast<DWORD>(size);
            DWORD written = 0;
            if (!WriteFile(m_file, data, piece, &written, nullptr) || written == 0)
                return false;
            data += written;
            size -= written;
        }
        return m_file != INVALID_HANDLE_VALUE;
    }

    bool Finish() override
    {
        if (m_file == INVALID_HANDLE_VALUE)
            return false;
        bool ok = FlushFileBuffers(m_file) != 0;
        ok = CloseHandle(m_file) != 0 && ok;
        m_file = INVALID_HANDLE_VALUE;
        m_finished = ok;
        return ok;
    }

    const std::string& TempPath() const override { return m_tempPath; }

    bool Commit() override
    {
        if (!m_finished || m_committed)
            return false;
        // Write-through: the call returns only once the new name is on the disk.
        if (!MoveFileExA(m_tempPath.c_str(), m_target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return false;
        m_committed = true;
        return true;
    }

private:
    std::string m_target;
    std::string m_tempPath;
    HANDLE m_file;
    bool m_finished = false;
    bool m_committed = false;
};

}  // namespace

std::unique_ptr<ReplacementFile> Win32Files::StartReplacing(const std::string& target)
{
    if (target.empty() || target.back() == '\\' || target.back() == '/')
        return nullptr;
    // A name beside the target, so that the final move stays on one volume.
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        // wsprintfA rather than snprintf: the C library's formatter adds some 25 KB to the program.
        char suffix[32];
        wsprintfA(suffix, ".%08lx%02x.tmp", static_cast<unsigned long>(GetTickCount() ^ (GetCurrentProcessId() << 16)),
                  attempt);
        std::string tempPath = target + suffix;
        HANDLE file = CreateFileA(tempPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE)
            return std::make_unique<Win32ReplacementFile>(target, tempPath, file);
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
            return nullptr;
    }
    return nullptr;
}

}  // namespace pelivar
