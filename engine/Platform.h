#pragma once
// The services the rates engine needs from the machine it runs on.
// Pure interfaces: each back end (platform/posix, platform/win32) implements them
// and defines MakePlatform() once; the build picks the back end by linking.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/Translation.h"

namespace pelivar {

// Local wall-clock time.
class Clock {
public:
    virtual ~Clock() = default;
    // Now as days since 1899-12-30 00:00 local time; the fraction is the time of day.
    virtual double Now() const = 0;
    // Now as the bank counts it, Europe/Bucharest time, in the same form. Back ends compute it
    // from the system's UTC time (BucharestFromUtc); a clock that knows no UTC takes the local
    // time for Bucharest's.
    virtual double BankNow() const { return Now(); }
};

// Where the program keeps its files.
class Folders {
public:
    virtual ~Folders() = default;
    // The user's application-data folder without a trailing separator; "" when it is unknown or
    // cannot hold the program's files (never another folder instead).
    virtual std::string AppDataFolder() const = 0;
    // Why AppDataFolder() gives "", in words ("the folder name cannot be used: ..."); "" when it
    // gives a folder, or cannot tell.
    virtual std::string AppDataProblem() const { return {}; }
    // File name of the running executable with its extension, without folder ("pelivar", "Pelivar.exe").
    virtual std::string ExecutableName() const = 0;
    // Creates the folder (and missing parents), private to the user; true when it exists afterwards.
    virtual bool CreateFolder(const std::string& path) const = 0;
    // '/' or '\\'.
    virtual char PathSeparator() const = 0;
};

// A new version of a file, written beside it and swapped in only when complete.
class ReplacementFile {
public:
    // Without a successful Commit the temporary file is removed and the target stays as it was.
    virtual ~ReplacementFile() = default;
    // Appends bytes to the temporary file; false when the write failed. Writes may be gathered:
    // a failure can also show only in Finish.
    virtual bool Write(const char* data, std::size_t size) = 0;
    // Writes what is gathered, flushes the temporary file to disk and closes it; false on failure.
    virtual bool Finish() = 0;
    // The temporary file's path, readable after Finish.
    virtual const std::string& TempPath() const = 0;
    // Renames the finished temporary file over the target; false leaves the target untouched.
    virtual bool Commit() = 0;
};

class Files {
public:
    virtual ~Files() = default;
    // Starts a replacement of target (temporary file in target's folder); nullptr when it cannot be created.
    // Temporary files of earlier replacements of target that a killed program left behind (older
    // than a few minutes) are removed first. The new file is private to the user, or takes the
    // read and write bits of the regular file it replaces.
    virtual std::unique_ptr<ReplacementFile> StartReplacing(const std::string& target) = 0;
    // When the file was last written, as UTC days since 1899-12-30; nullopt when it is not there.
    virtual std::optional<double> ModifiedUtc(const std::string& path) const = 0;
};

// Windows profile (INI) file semantics.
class ProfileFile {
public:
    virtual ~ProfileFile() = default;
    // Value of key in section of file, or def when the file, section or key is absent.
    // Sections and keys match case-insensitively, the first match wins, blanks around the
    // value and one pair of surrounding quotes are removed, the value is cut to 2047 bytes.
    virtual std::string ReadString(const std::string& file, const std::string& section, const std::string& key,
                                   const std::string& def) const = 0;
    // Sets key in section, creating the file or section when missing; every other line stays
    // byte for byte. False when the file could not be written; it then stays as it was.
    virtual bool WriteString(const std::string& file, const std::string& section, const std::string& key,
                             const std::string& value) = 0;
};

// Node handle of an XmlDocument; valid until the document is loaded again or closed.
using XmlNode = const void*;

// A read-only DOM: synchronous, no DTD processing, no external entities, no validation,
// white-space-only text dropped; comments, processing instructions, CDATA and other text kept as nodes.
// Text comes out in UTF-8.
class XmlDocument {
public:
    virtual ~XmlDocument() = default;
    // Parses the file; false when it is missing, unreadable or not well-formed.
    virtual bool Load(const std::string& fileName) = 0;
    // Why the last Load failed, in the parser's or the system's words; "" after a success.
    // Kept across Close.
    virtual std::string LoadError() const { return {}; }
    // Drops the parsed document.
    virtual void Close() = 0;
    // First top-level node whose qualified or local name is name, whatever its namespace; nullptr when none.
    virtual XmlNode TopNode(const std::string& name) const = 0;
    virtual std::size_t ChildCount(XmlNode node) const = 0;
    // Child at a 0-based position; nullptr past the end.
    virtual XmlNode Child(XmlNode node, std::size_t index) const = 0;
    // Attribute value; nullopt when the node has no such attribute (an empty value is "").
    virtual std::optional<std::string> Attribute(XmlNode node, const std::string& name) const = 0;
    // The text of an element whose only child is a text or CDATA node; nullopt otherwise, also
    // for an element with no children at all (empty, or white space only).
    virtual std::optional<std::string> SingleText(XmlNode node) const = 0;
};

// Why a Get ended without a complete answer, as far as the HTTP client can tell.
enum class HttpFailure {
    None,       // complete, or the sink refused a piece (the caller knows why)
    Connect,    // the name could not be resolved or no connection could be made
    Timeout,    // a connect, a stall or the whole fetch ran out of time
    Cancelled,  // Cancel() or the cancel flag ended it
    Protocol,   // a broken answer: bad headers, TLS failure, too many redirects, a cut transfer
    // The server closed or reset the connection during the TLS handshake (a firewall that
    // refuses the client's hello, say).
    HandshakeReset,
};

// A document's version as its server names it: what a conditional request sends back
// (If-None-Match, If-Modified-Since) and what an answer says (ETag, Last-Modified).
struct HttpValidators {
    std::string etag;          // the ETag, quotes and all
    std::string lastModified;  // the Last-Modified date, as the server wrote it
    bool Empty() const { return etag.empty() && lastModified.empty(); }
};

struct HttpAnswer {
    bool opened = false;    // the server answered; status is valid
    int status = 0;         // final HTTP status after redirects
    bool complete = false;  // the whole body went to the sink, which never refused a piece
    HttpFailure failure = HttpFailure::None;
    // The system's or the HTTP library's own words for the failure ("Connection refused"); may be "".
    std::string detail;
    // With Timeout: the limit that ran out, in seconds (0 when unknown).
    long timeoutSeconds = 0;
    // The final answer's ETag and Last-Modified, when it sent them.
    HttpValidators validators;
};

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // GET url and stream the body to sink in pieces of at most 1024 bytes; the sink returns
    // false to stop the transfer. Uses the system's proxy settings, verifies TLS, follows
    // redirects (never from https to http) and gives up on a connect or a stall of about 30 s,
    // and on a whole fetch that takes longer than FetchTimeLimitSeconds.
    // With ifChanged not empty the request is conditional (If-None-Match, If-Modified-Since):
    // a 304 then comes back as it is, complete with no body.
    virtual HttpAnswer Get(const std::string& url, const std::string& userAgent, const HttpValidators& ifChanged,
                           const std::function<bool(const char*, std::size_t)>& sink) = 0;
    // An unconditional Get.
    HttpAnswer Get(const std::string& url, const std::string& userAgent,
                   const std::function<bool(const char*, std::size_t)>& sink)
    {
        return Get(url, userAgent, HttpValidators{}, sink);
    }
    // Makes a running Get give up within about a second, and every later one at once. Safe to
    // call from a signal handler.
    virtual void Cancel() = 0;
    // A flag another thread may set to the same effect as Cancel(): a worker's client shares
    // its owner's flag, so that one store ends every fetch the owner started.
    void ShareCancelFlag(std::shared_ptr<const std::atomic<bool>> flag) { m_sharedCancel = std::move(flag); }

protected:
    // True once the shared flag was set.
    bool SharedCancelSet() const { return m_sharedCancel && m_sharedCancel->load(); }

private:
    std::shared_ptr<const std::atomic<bool>> m_sharedCancel;
};

// The user's long time format.
class TimeOfDayText {
public:
    virtual ~TimeOfDayText() = default;
    // Time of day (fraction of a day) as text in the user's long time format.
    virtual std::string Format(double timeOfDay) const = 0;
    // The time of day (fraction of a day) a text names, or nullopt. Accepts the long time
    // format, "H:MM", "H:MM:SS" and 12-hour forms with AM/PM.
    virtual std::optional<double> Parse(const std::string& text) const = 0;
};

struct Platform {
    std::unique_ptr<Clock> clock;
    std::unique_ptr<Folders> folders;
    std::unique_ptr<Files> files;
    std::unique_ptr<ProfileFile> profile;
    std::unique_ptr<XmlDocument> xml;
    std::unique_ptr<HttpClient> http;
    std::unique_ptr<TimeOfDayText> timeText;
};

// The real services of this machine; defined once in each back-end folder.
Platform MakePlatform();

// The language the user reads the system in (Linux: the message locale; Windows: the display
// language); defined once in each back-end folder.
Language UserLanguage();

}  // namespace pelivar
