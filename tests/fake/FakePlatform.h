#pragma once
// Stand-ins for the machine's services (engine/Platform.h) for the forms' tests, so that the same
// tests run on every back end: a clock that says what the test sets, the application-data folder
// where the test puts it, and web answers chosen by address. Files, profiles, XML and time texts
// stay the build's real back ends; their own tests, and the loopback HTTP tests, cover the rest.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Platform.h"

namespace pelivar::test {

// A clock that says what the test sets.
class FakeClock : public Clock {
public:
    double now = 0;
    double Now() const override { return now; }
};

// Puts a fake clock, set to now, in the platform's place of the real one; the platform owns it.
FakeClock& InstallFakeClock(Platform& platform, double now = 0);

// The application-data folder is whatever the test says ("" when there is none); folders are
// created for real, with the build's own separator.
class FakeFolders : public Folders {
public:
    explicit FakeFolders(const std::string& appData);
    std::string appData;
    std::string executable = "pelivar";
    std::string problem;  // why there is no folder, when the test says
    std::string AppDataFolder() const override { return appData; }
    std::string AppDataProblem() const override { return problem; }
    std::string ExecutableName() const override { return executable; }
    bool CreateFolder(const std::string& path) const override;
    char PathSeparator() const override;
};

// A web of fixed answers: an address the test gave an answer serves it, any other address does
// not answer at all, as a dead server would.
class FakeHttp : public HttpClient {
public:
    struct Answer {
        int status = 200;
        std::string body;
    };
    std::map<std::string, Answer> answers;
    std::vector<std::string> requested;  // the addresses asked for, in order
    std::string lastUserAgent;
    HttpValidators lastValidators;  // what the last request sent to be conditional
    bool cancelled = false;

    using HttpClient::Get;
    HttpAnswer Get(const std::string& url, const std::string& userAgent, const HttpValidators& ifChanged,
                   const std::function<bool(const char*, std::size_t)>& sink) override;
    void Cancel() override { cancelled = true; }
};

// The build's real services with the clock, the folders and the web replaced by the fakes above.
struct FakePlatform {
    explicit FakePlatform(const std::string& appData, double now = 0);
    // A worker thread's own services, as the engine's MakeWorkerPlatform makes them: the same
    // clock, folders and web as these (the web honours the worker's shared cancel flag).
    Platform Worker();
    Platform platform;
    FakeClock& clock;
    FakeFolders& folders;
    FakeHttp& http;
};

}  // namespace pelivar::test
