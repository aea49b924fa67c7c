#pragma once
// Helpers shared by the tests: throw-away folders, file bytes, fixture paths, the fixed day.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/DateTime.h"
#include "tests/fake/FakePlatform.h"
#include "engine/Platform.h"

namespace pelivar::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    // Path of a name inside the folder.
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }
    // Names of the entries in the folder, sorted, separated by blanks.
    std::string Listing() const { return ListingOf(m_path); }
    static std::string ListingOf(const std::string& folder);

private:
    std::string m_path;
};

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);
// Puts a FIFO at path in place of whatever was there: opening it for reading waits for a writer,
// as a stale network mount would. False where the system has none (Windows).
bool MakeFifo(const std::string& path);
// Records in a refresh.ini, as the program does after fetching a yearly document, that the
// stored document of year was fetched once the bank had published its fixing of day
// ("yyyy-mm-dd"). Without a record the program goes by the file's time instead.
void RecordYearFetched(const std::string& refreshIni, int year, const std::string& day);

// The day the tests with a fixed clock live on: "today" is 15 December 2026.
inline double Today()
{
    return EncodeDate(2026, 12, 15);
}
// A date as a whole day number.
inline long Day(int year, int month, int day)
{
    return WholeDay(EncodeDate(year, month, day));
}
constexpr const char* TodayText = "2026-12-15";
constexpr const char* YesterdayText = "2026-12-14";
constexpr const char* TomorrowText = "2026-12-16";

// Seconds after which the tests' client gives up on a connect or a stalled transfer (the
// program waits 30), and on a whole fetch (the program allows a minute).
constexpr long TestPatienceSeconds = 2;
constexpr long TestFetchLimitSeconds = 6;
// The build's HTTP client with the patience above, so that a dead server costs seconds, not half
// a minute; nullptr when this build's client cannot be made shorter.
std::unique_ptr<HttpClient> ImpatientHttpClient(long wholeFetchSeconds = TestFetchLimitSeconds);

// A host name that never resolves and is never asked about: a label over 63 characters is
// refused by the resolver itself, so no query leaves this machine.
extern const char* const UnresolvableHost;

// A document under tests/fixtures.
std::string FixturePath(const std::string& name);
// A real document of the bank, or nullopt when the shared fixtures are not checked out.
std::optional<std::string> BankFixturePath(const std::string& name);
// The repository's top folder.
std::string SourcePath(const std::string& relative);

// A small rates document with the bank's layout; entries are ready-made <Rate> elements.
std::string RatesDocument(const std::string& date, const std::string& entries);

// An entity bomb: the DOCTYPE of a document whose root is root, declaring entities that expand
// EntityBombReference to a thousand million bytes in a parser that follows them.
std::string EntityBombDoctype(const std::string& root);
constexpr const char* EntityBombReference = "&lol9;";

// Sets an environment variable for the life of the object, then restores it.
class ScopedEnv {
public:
    ScopedEnv(const std::string& name, const std::optional<std::string>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_previous;
};

struct ProgramRun {
    int exitCode = -1;  // -1: it could not be run, or was killed
    std::string out;
    std::string err;
};
// Runs a program of the build (bin folder) with arguments; env entries "NAME=value" are added to
// (or replace those of) this process's environment, "NAME" alone removes one; inChild runs in the
// new process just before the program starts (limits, working folder). Not on Windows.
ProgramRun RunProgram(const std::string& name, const std::vector<std::string>& args,
                      const std::vector<std::string>& env = {}, const std::function<void()>& inChild = {});
// Path of a program of the build.
std::string ProgramPath(const std::string& name);

// Removes the proxy variables for the life of the object: fetches go to the loopback server,
// never through a proxy (child processes inherit this too).
class NoProxy {
public:
    NoProxy();
    // The variables a proxy may be named by.
    static const std::vector<std::string>& Variables();

private:
    std::vector<std::unique_ptr<ScopedEnv>> m_unset;
};

// For what reads the real clock (the companion as a process): the local date daysFromToday
// away as yyyy-mm-dd, and today's day number.
std::string LocalDate(int daysFromToday);
double LocalToday();

// libfaketime's library, "" when it is not installed.
std::string FakeTimeLibrary();
// The environment that runs a program of the build with its clock starting at time
// ("yyyy-mm-dd hh:mm:ss", in the zone UTC) through libfaketime; empty without libfaketime.
std::vector<std::string> FakeTimeEnvironment(const std::string& time);
// When the companion runs in the fetch and fault tests: the fixed day at 14:00 UTC, 16:00 in
// Bucharest, a banking day after its fixing, so that the bank's calendar never turns a test on
// the real day it runs.
constexpr const char* CompanionMoment = "2026-12-15 14:00:00";
// The fixed day daysFromToday away as yyyy-mm-dd.
std::string DayText(int daysFromToday);

}  // namespace pelivar::test
