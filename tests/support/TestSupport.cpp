/*
 * Gives the tests a controlled surrounding: temporary folders, raw file access, environment
 * variables, dates, paths and sample documents. TempFolder, ScopedEnv and NoProxy tie a change to
 * an object's lifetime, so it is undone when the object goes. RunProgram builds on these to run
 * one of the built programs with a changed environment and returns its exit code and output.
 * FakeTimeEnvironment produces entries in the form RunProgram accepts, so the two can be combined
 * to run a program at another time.
 */
#include "tests/support/TestSupport.h"

#include "engine/DateTime.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

#ifdef _WIN32
#include "platform/win32/WinHttpClient.h"
#else
#include "platform/posix/CurlHttpClient.h"
#endif

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace pelivar::test {

TempFolder::TempFolder()
{
    // Portable mkdtemp: create_directory fails when the name is taken, so retry with another.
    static std::mt19937_64 random{std::random_device{}()};
    // A taken name and any other error both lead to a new name. After 100 failures, for example
    // with an unwritable temporary directory, the constructor throws.
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = fs::temp_directory_path() / ("pelivar-test-" + std::to_string(random()));
        std::error_code error;
        if (fs::create_directory(candidate, error)) {
            m_path = candidate.generic_string();
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempFolder::~TempFolder()
{
    // A destructor must not throw, so a folder that cannot be fully deleted is passed over
    // silently.
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

// Directory order is unspecified, so the names are sorted to make the result comparable: files b
// and a give "a b". Subfolders appear by name without their contents.
std::string TempFolder::ListingOf(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string listing;
    for (const auto& name : names)
        listing += (listing.empty() ? "" : " ") + name;
    return listing;
}

// Binary mode keeps line ends as they are on Windows. A file that cannot be opened gives an empty
// string, the same as an empty file.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

// Adds a line such as "2025=2026-01-05" directly below the section's header, ahead of older
// entries. Without the header, the section is appended, after a line break if the last line lacks
// one. The header is searched for with a bare "\n", so a file with "\r\n" line ends would not
// match.
void RecordYearFetched(const std::string& refreshIni, int year, const std::string& day)
{
    // Into the one [history] section, kept whole: the Windows profile calls read the first only.
    std::string text = Exists(refreshIni) ? ReadBytes(refreshIni) : std::string();
    const std::string line = std::to_string(year) + "=" + day + "\n";
    const std::size_t section = text.find("[history]\n");
    if (section == std::string::npos)
        text += (text.empty() || text.back() == '\n' ? "" : "\n") + std::string("[history]\n") + line;
    else
        text.insert(section + std::string("[history]\n").size(), line);
    WriteBytes(refreshIni, text);
}

// Errors, such as a folder that may not be searched, count as the file not being there.
bool Exists(const std::string& path)
{
    std::error_code ignored;
    return fs::exists(path, ignored);
}

bool MakeFifo(const std::string& path)
{
#ifdef _WIN32
    (void)path;
    return false;
#else
    // mkfifo refuses an existing name, so whatever is at the path is removed first.
    std::error_code ignored;
    fs::remove(path, ignored);
    return mkfifo(path.c_str(), 0600) == 0;
#endif
}

namespace {

// No value means the variable is removed. On Windows _putenv_s does that when given an empty
// string, so there an empty value and no value come to the same.
void SetEnv(const std::string& name, const std::optional<std::string>& value)
{
#ifdef _WIN32
    _putenv_s(name.c_str(), value ? value->c_str() : "");
#else
    if (value)
        setenv(name.c_str(), value->c_str(), 1);
    else
        unsetenv(name.c_str());
#endif
}

}  // namespace

ScopedEnv::ScopedEnv(const std::string& name, const std::optional<std::string>& value) : m_name(name)
{
    // The old value has to be saved before SetEnv runs, since changing the environment may
    // invalidate the pointer getenv returned.
    if (const char* previous = std::getenv(name.c_str()))
        m_previous = previous;
    SetEnv(name, value);
}

ScopedEnv::~ScopedEnv()
{
    SetEnv(m_name, m_previous);
}

// The Curl client takes its limits in seconds and the WinHTTP one in milliseconds, hence the
// factor: 3 seconds become 3000.
std::unique_ptr<HttpClient> ImpatientHttpClient(long wholeFetchSeconds)
{
#ifndef _WIN32
    CurlHttpClient::Options options;
    options.connectTimeoutSeconds = TestPatienceSeconds;
    options.stallTimeoutSeconds = TestPatienceSeconds;
    options.totalTimeoutSeconds = wholeFetchSeconds;
    return std::make_unique<CurlHttpClient>(options);
#else
    return std::make_unique<WinHttpClient>(TestPatienceSeconds * 1000, wholeFetchSeconds * 1000);
#endif
}

// DNS allows 63 bytes in a label and the first one here has 77, so the name cannot be put into a
// query. The .invalid ending is reserved for names that never exist.
const char* const UnresolvableHost =
    "no-such-host-with-a-label-longer-than-sixty-three-characters-is-ever-sent-out.invalid";

// Both spellings are listed because programs differ in which they read, and environment names are
// case-sensitive on POSIX systems.
const std::vector<std::string>& NoProxy::Variables()
{
    static const std::vector<std::string> names{"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY",
                                                "all_proxy",  "ALL_PROXY",   "no_proxy",   "NO_PROXY"};
    return names;
}

// Each ScopedEnv removes one variable and puts it back when m_unset is destroyed.
NoProxy::NoProxy()
{
    for (const std::string& name : Variables())
        m_unset.push_back(std::make_unique<ScopedEnv>(name, std::nullopt));
}

namespace {

std::tm LocalDay(int daysFromToday)
{
    // Moves by whole 24-hour steps from the present moment, then converts to local time; negative
    // numbers give earlier days.
    const std::time_t t = std::time(nullptr) + static_cast<std::time_t>(daysFromToday) * 24 * 3600;
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &t);
#else
    localtime_r(&t, &local);
#endif
    return local;
}

}  // namespace

std::string LocalDate(int daysFromToday)
{
    const std::tm local = LocalDay(daysFromToday);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// Counts from the engine's Today(), whereas LocalDate asks the system clock directly, so the two
// can name different days.
std::string DayText(int daysFromToday)
{
    return IsoDateText(Today() + daysFromToday);
}

// Looks one level below /usr/lib, where Debian keeps a folder per architecture, for example
// /usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1. Returns an empty string when none is found.
std::string FakeTimeLibrary()
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib", error)) {
        const std::filesystem::path library = entry.path() / "faketime/libfaketime.so.1";
        if (std::filesystem::exists(library, error))
            return library.string();
    }
    return "";
}

// An empty list means the library is not installed; callers must check for it, or the program
// would run at the real time. With "@" the clock starts at the given time and keeps running, and
// TZ=UTC fixes the zone in which the time is read.
std::vector<std::string> FakeTimeEnvironment(const std::string& time)
{
    const std::string library = FakeTimeLibrary();
    if (library.empty())
        return {};
    const char* asan = std::getenv("ASAN_OPTIONS");
    return {"TZ=UTC", "LD_PRELOAD=" + library, "FAKETIME=@" + time, "FAKETIME_DONT_FAKE_MONOTONIC=1",
            // The sanitizers' library need not come first when libfaketime does.
            std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0"};
}

double LocalToday()
{
    const std::tm local = LocalDay(0);
    // tm counts years from 1900 and months from 0, so 14 December 2026 is held as 126, 11 and 14.
    return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

std::string ProgramPath(const std::string& name)
{
    return std::string(PELIVAR_BIN_DIR) + "/" + name;
}

#ifdef _WIN32
ProgramRun RunProgram(const std::string&, const std::vector<std::string>&, const std::vector<std::string>&,
                      const std::function<void()>&)
{
    return {};
}
#else
// Entries of env in the form "NAME=value" set a variable, and a bare "NAME" removes it. Output
// goes to files and not pipes, so a program that writes a lot cannot block while the parent waits.
ProgramRun RunProgram(const std::string& name, const std::vector<std::string>& args,
                      const std::vector<std::string>& env, const std::function<void()>& inChild)
{
    TempFolder outputs;
    const std::string outPath = outputs / "out";
    const std::string errPath = outputs / "err";
    const std::string path = ProgramPath(name);

    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string current = *entry;
        const std::string currentName = current.substr(0, current.find('='));
        bool replaced = false;
        // Names are compared up to the equals sign; without one, substr takes the whole entry. The
        // inherited value is dropped in either case, which avoids two entries of one name.
        for (const std::string& change : env)
            replaced = replaced || change.substr(0, change.find('=')) == currentName;
        if (!replaced)
            environment.push_back(current);
    }
    for (const std::string& change : env)
        if (change.find('=') != std::string::npos)
            environment.push_back(change);

    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // argv and envp point into path, args and environment, so none of these may change before
    // execve. They are built before fork, so the child need not allocate for them.
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // Runs after the redirection and before the program, so anything it writes to standard
        // output or error lands in the captured files.
        if (inChild)
            inChild();
        execve(path.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    ProgramRun run;
    int status = 0;
    // If fork fails or a signal ends the program, exitCode keeps its initial value. A program that
    // could not be executed gives 127.
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    // Read after the child has ended, so the files are complete, and before outputs deletes its
    // folder on return.
    run.out = ReadBytes(outPath);
    run.err = ReadBytes(errPath);
    return run;
}
#endif

std::string FixturePath(const std::string& name)
{
    return std::string(PELIVAR_FIXTURES) + "/" + name;
}

// Unlike FixturePath, this checks that the file is there, so callers can cope with a missing one.
std::optional<std::string> BankFixturePath(const std::string& name)
{
    std::string path = std::string(PELIVAR_BANK_FIXTURES) + "/" + name;
    if (!Exists(path))
        return std::nullopt;
    return path;
}

std::string SourcePath(const std::string& relative)
{
    return std::string(PELIVAR_SOURCE_DIR) + "/" + relative;
}

// The date appears twice, as PublishingDate and on the Cube, and the two are always equal here.
// Both arguments go in unescaped, so entries must be ready-made XML, and a malformed date can be
// passed on purpose.
std::string RatesDocument(const std::string& date, const std::string& entries)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<DataSet xmlns=\"http://www.bnr.ro/xsd\">\n"
           "  <Header><Publisher>National Bank of Romania</Publisher>"
           "<PublishingDate>" +
           date +
           "</PublishingDate><MessageType>DR</MessageType></Header>\n"
           "  <Body>\n"
           "    <Subject>Reference rates</Subject>\n"
           "    <OrigCurrency>RON</OrigCurrency>\n"
           "    <Cube date=\"" +
           date + "\">\n" + entries +
           "\n    </Cube>\n"
           "  </Body>\n"
           "</DataSet>\n";
}

// Each of the nine levels names the one below ten times, so a reference to lol9 stands for 10^9
// copies of "lol", about 3 GB, from a very short text. The document has to refer to the entity
// itself, and root must match its root element.
std::string EntityBombDoctype(const std::string& root)
{
    std::string doctype = "<!DOCTYPE " + root + " [<!ENTITY lol0 \"lol\">";
    for (int i = 1; i <= 9; ++i) {
        std::string value;
        for (int k = 0; k < 10; ++k)
            value += "&lol" + std::to_string(i - 1) + ";";
        doctype += "<!ENTITY lol" + std::to_string(i) + " \"" + value + "\">";
    }
    return doctype + "]>";
}

}  // namespace pelivar::test
