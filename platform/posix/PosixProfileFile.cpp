#include "platform/posix/PosixProfileFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "engine/AsciiText.h"
#include "platform/posix/PosixFiles.h"
#include "engine/UniqueHandle.h"

// The rules follow GetPrivateProfileStringA / WritePrivateProfileStringA as Wine implements them:
// - a line whose first non-blank byte is '[' and which holds a ']' names a section: the text
//   between the '[' and the line's last ']';
// - any other line is a key: the text before its first '=' is the name, the text after it the
//   value, both trimmed; a line without '=' is a key without value, which reads as the default
//   and, when it comes first, hides later lines of the same name;
// - only the first section of a name is searched, and in it the first key of a name.

namespace pelivar {

namespace {

// Longest value a read returns (the Windows profile buffer holds 2048 bytes).
constexpr std::size_t MaxValueLength = 2047;
// Bytes of a line kept for matching; names are short, values cut at MaxValueLength.
constexpr std::size_t HeadLimit = 64 * 1024;
constexpr std::size_t ChunkSize = 64 * 1024;
constexpr std::uint64_t None = UINT64_MAX;

// One line of the file; positions are relative to the line's first byte.
struct Line {
    std::uint64_t start = 0;            // file offset
    std::uint64_t length = 0;           // bytes before the '\n' (a '\r' there included)
    bool terminated = false;            // ends with '\n'
    bool endsWithCr = false;            // the byte before the '\n' (or the file's end) is '\r'
    std::string head;                   // the first HeadLimit bytes
    std::uint64_t contentBegin = None;  // first non-blank byte
    std::uint64_t contentEnd = 0;       // one past the last non-blank byte
    char lastContentByte = 0;
    std::uint64_t lastBracket = None;  // the last ']'

    bool IsBlankLine() const { return contentBegin == None; }
    // End of the line's text before its line end.
    std::uint64_t TextEnd() const { return length - (endsWithCr ? 1 : 0); }
};

enum class LineKind { Blank, Section, Key };

struct ParsedLine {
    LineKind kind = LineKind::Blank;
    std::string name;              // section or key name, empty when too long to match
    bool hasValue = false;         // a key line with '='
    std::uint64_t valueBegin = 0;  // first non-blank byte after '='
};

ParsedLine Parse(const Line& line)
{
    ParsedLine parsed;
    if (line.IsBlankLine())
        return parsed;
    const std::string& head = line.head;
    std::uint64_t begin = line.contentBegin;
    std::uint64_t headEnd = std::min<std::uint64_t>(line.contentEnd, head.size());
    if (begin < head.size() && head[begin] == '[' && line.lastBracket != None && line.lastBracket > begin) {
        parsed.kind = LineKind::Section;
        if (line.lastBracket <= head.size())
            parsed.name = head.substr(begin + 1, line.lastBracket - begin - 1);
        return parsed;
    }
    parsed.kind = LineKind::Key;
    const void* found = begin < headEnd ? std::memchr(head.data() + begin, '=', headEnd - begin) : nullptr;
    std::uint64_t nameEnd = found ? static_cast<const char*>(found) - head.data() : line.contentEnd;
    if (found) {
        parsed.hasValue = true;
        std::uint64_t value = nameEnd + 1;
        while (value < headEnd && IsAsciiBlank(head[value]))
            ++value;
        parsed.valueBegin = value;
    }
    while (nameEnd > begin && nameEnd <= head.size() && IsAsciiBlank(head[nameEnd - 1]))
        --nameEnd;
    if (nameEnd <= head.size())
        parsed.name = head.substr(begin, nameEnd - begin);
    return parsed;
}

// The value of a key line: one pair of surrounding quotes removed, cut to MaxValueLength.
std::string ValueOf(const Line& line, const ParsedLine& parsed)
{
    std::uint64_t begin = parsed.valueBegin;
    std::uint64_t end = line.contentEnd;
    if (end <= begin || begin >= line.head.size())
        return {};
    char first = line.head[begin];
    if (end - begin > 1 && (first == '"' || first == '\'') && line.lastContentByte == first) {
        ++begin;
        --end;
    }
    std::uint64_t length = std::min<std::uint64_t>({end - begin, MaxValueLength, line.head.size() - begin});
    return line.head.substr(begin, length);
}

// Reads fd from its current position and calls visit for every line until it returns false.
// False when reading failed.
bool ScanLines(int fd, const std::function<bool(const Line&)>& visit)
{
    static const char Bom[] = "\xEF\xBB\xBF";
    std::string chunk(ChunkSize, '\0');
    Line line;
    std::uint64_t offset = 0;
    bool first = true;
    std::size_t bomLeft = 0;
    for (;;) {
        ssize_t got = read(fd, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        const char* data = chunk.data();
        std::size_t size = static_cast<std::size_t>(got);
        if (first) {
            first = false;
            // A UTF-8 byte order mark is not part of the first line's text.
            if (size >= 3 && std::memcmp(data, Bom, 3) == 0)
                bomLeft = 3;
        }
        std::size_t pos = 0;
        while (pos < size) {
            const void* newline = std::memchr(data + pos, '\n', size - pos);
            std::size_t end = newline ? static_cast<const char*>(newline) - data : size;
            for (std::size_t i = pos; i < end; ++i) {
                unsigned char c = static_cast<unsigned char>(data[i]);
                std::uint64_t at = line.length + (i - pos);
                if (bomLeft > 0) {
                    --bomLeft;
                    continue;
                }
                if (!IsAsciiBlank(static_cast<char>(c))) {
                    if (line.contentBegin == None)
                        line.contentBegin = at;
                    line.contentEnd = at + 1;
                    line.lastContentByte = static_cast<char>(c);
                    if (c == ']')
                        line.lastBracket = at;
                }
            }
            std::size_t keep = std::min<std::size_t>(end - pos, HeadLimit - std::min(HeadLimit, line.head.size()));
            line.head.append(data + pos, keep);
            if (end > pos)
                line.endsWithCr = data[end - 1] == '\r';
            line.length += end - pos;
            if (!newline)
                break;
            line.terminated = true;
            if (!visit(line))
                return true;
            offset += line.length + 1;
            line = Line();
            line.start = offset;
            pos = end + 1;
        }
    }
    if (line.length > 0 && !visit(line))
        return true;
    return true;
}

void CloseDescriptor(int fd)
{
    close(fd);
}

using FileDescriptor = UniqueHandle<int, -1, CloseDescriptor>;

// Opens an existing regular file for reading; none when there is none or it is something else.
FileDescriptor OpenRegular(const std::string& path, bool& missing)
{
    FileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    missing = !fd && errno == ENOENT;
    struct stat st {};
    if (fd && (fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)))
        fd.Reset();
    return fd;
}

// The new file is the old one with bytes [replaceBegin, replaceEnd) replaced by text.
struct Edit {
    std::uint64_t replaceBegin = 0;
    std::uint64_t replaceEnd = 0;
    std::string text;
};

bool CopyBytes(int fd, std::uint64_t count, ReplacementFile* target, std::string& buffer)
{
    while (count > 0) {
        ssize_t got = read(fd, buffer.data(), std::min<std::uint64_t>(count, buffer.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return count == None;  // a file that shrank meanwhile is not copied half
        if (target && !target->Write(buffer.data(), static_cast<std::size_t>(got)))
            return false;
        if (count != None)
            count -= static_cast<std::uint64_t>(got);
    }
    return true;
}

// A link to the settings file stays a link: the file it points at is replaced.
std::string ResolvedTarget(const std::string& file)
{
    struct stat st {};
    if (lstat(file.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return file;
    char* real = realpath(file.c_str(), nullptr);
    if (!real)
        return file;
    std::string resolved(real);
    std::free(real);
    return resolved;
}

// Holds the lock that writers of the profiles in one folder take turns on: each reads the file,
// changes a line and renames a new copy over it, so two at once would each drop the other's line.
// The folder itself is locked: every program of this user that writes there can open it, and it
// is there before the file is. An flock lock belongs to one opening of the folder, so threads of
// one program wait for each other as programs do. Where the file system has no such locks the
// write goes ahead unlocked, atomic still.
class FolderWriteLock {
public:
    explicit FolderWriteLock(const std::string& file)
    {
        const std::string::size_type slash = file.find_last_of('/');
        const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
        m_fd.Reset(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK));
        while (m_fd && flock(m_fd.Get(), LOCK_EX) != 0 && errno == EINTR) {
        }
    }

private:
    FileDescriptor m_fd;
};

}  // namespace

std::string PosixProfileFile::ReadString(const std::string& file, const std::string& section, const std::string& key,
                                         const std::string& def) const
{
    bool missing = false;
    const FileDescriptor fd = OpenRegular(file, missing);
    if (!fd)
        return def;
    std::string wantedSection = Trimmed(section);
    std::string wantedKey = Trimmed(key);
    std::string result = def;
    bool inSection = false;
    ScanLines(fd.Get(), [&](const Line& line) {
        ParsedLine parsed = Parse(line);
        if (parsed.kind == LineKind::Section) {
            if (inSection)
                return false;  // only the first section of the name counts
            inSection = EqualsIgnoringAsciiCase(parsed.name, wantedSection);
            return true;
        }
        if (!inSection || parsed.kind != LineKind::Key || !EqualsIgnoringAsciiCase(parsed.name, wantedKey))
            return true;
        if (parsed.hasValue)
            result = ValueOf(line, parsed);
        return false;
    });
    return result;
}

bool PosixProfileFile::WriteString(const std::string& file, const std::string& section, const std::string& key,
                                   const std::string& value)
{
    std::string target = ResolvedTarget(file);
    const FolderWriteLock lock(target);
    bool missing = false;
    const FileDescriptor fd = OpenRegular(target, missing);
    if (!fd && !missing)
        return false;

    std::string wantedSection = Trimmed(section);
    std::string wantedKey = Trimmed(key);
    Edit edit;
    std::string lineEnd;
    bool inSection = false;
    bool sectionSeen = false;
    bool keyFound = false;
    std::uint64_t sectionTextEnd = 0;  // end of the section's last non-blank line
    std::uint64_t fileSize = 0;
    bool endsWithNewline = false;
    if (fd) {
        bool ok = ScanLines(fd.Get(), [&](const Line& line) {
            if (lineEnd.empty() && line.terminated)
                lineEnd = line.endsWithCr ? "\r\n" : "\n";
            fileSize = line.start + line.length + (line.terminated ? 1 : 0);
            endsWithNewline = line.terminated;
            ParsedLine parsed = Parse(line);
            if (parsed.kind == LineKind::Section) {
                if (inSection)
                    return false;
                inSection = !sectionSeen && EqualsIgnoringAsciiCase(parsed.name, wantedSection);
                if (inSection) {
                    sectionSeen = true;
                    sectionTextEnd = line.start + line.TextEnd();
                }
                return true;
            }
            if (!inSection || parsed.kind == LineKind::Blank)
                return true;
            sectionTextEnd = line.start + line.TextEnd();
            if (!EqualsIgnoringAsciiCase(parsed.name, wantedKey))
                return true;
            // The key's own line changes; its name, its '=' and the blanks after it stay.
            keyFound = true;
            edit.replaceBegin = line.start;
            edit.replaceEnd = line.start + line.TextEnd();
            if (parsed.hasValue)
                edit.text = line.head.substr(0, parsed.valueBegin) + value;
            else
                edit.text = line.head.substr(0, line.contentEnd) + "=" + value;
            return false;
        });
        if (!ok)
            return false;
    }
    // GCC 12 warns of an overlap that cannot happen in std::string's assignment: a false positive.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
    if (lineEnd.empty())
        lineEnd = "\n";
#pragma GCC diagnostic pop
    if (!keyFound && sectionSeen) {
        edit.replaceBegin = edit.replaceEnd = sectionTextEnd;
        edit.text = lineEnd + key + "=" + value;
    } else if (!keyFound) {
        edit.replaceBegin = edit.replaceEnd = fileSize;
        edit.text = (fileSize > 0 && !endsWithNewline ? lineEnd : "") + "[" + section + "]" + lineEnd + key + "=" +
                    value + lineEnd;
    }

    std::unique_ptr<ReplacementFile> replacement = PosixFiles().StartReplacing(target);
    bool ok = replacement != nullptr;
    std::string buffer(ChunkSize, '\0');
    if (ok && fd) {
        ok = lseek(fd.Get(), 0, SEEK_SET) == 0 && CopyBytes(fd.Get(), edit.replaceBegin, replacement.get(), buffer) &&
             CopyBytes(fd.Get(), edit.replaceEnd - edit.replaceBegin, nullptr, buffer);
    }
    ok = ok && replacement->Write(edit.text.data(), edit.text.size());
    if (ok && fd)
        ok = CopyBytes(fd.Get(), None, replacement.get(), buffer);
    return ok && replacement->Finish() && replacement->Commit();
}

}  // namespace pelivar
