/*
 * Builds a platform whose clock, folders and HTTP client are fakes that a test can set and
 * inspect. The constructor starts from MakePlatform and replaces those three services; the
 * platform owns the fakes, and FakePlatform keeps references to them. Worker makes a second
 * platform that forwards to the same clock and HTTP client, so both see one time and one record of
 * requests.
 */
#include "tests/fake/FakePlatform.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace pelivar::test {

namespace {

// Puts a new T in the platform's slot; the platform owns it.
template <typename T, typename Service, typename... Args>
T& Install(std::unique_ptr<Service>& slot, Args&&... args)
{
    auto made = std::make_unique<T>(std::forward<Args>(args)...);
    // The reference is taken before the move empties the pointer. The object itself stays where it
    // is on the heap, so the reference holds until the slot is filled again or destroyed.
    T& installed = *made;
    slot = std::move(made);
    return installed;
}

}  // namespace

FakeClock& InstallFakeClock(Platform& platform, double now)
{
    FakeClock& clock = Install<FakeClock>(platform.clock);
    clock.now = now;
    return clock;
}

FakeFolders::FakeFolders(const std::string& appData) : appData(appData)
{
    // The engine joins names with the separator; a folder given with the other one is made to match.
    std::replace(this->appData.begin(), this->appData.end(), PathSeparator() == '/' ? '\\' : '/', PathSeparator());
}

bool FakeFolders::CreateFolder(const std::string& path) const
{
    // The return value is not used, because create_directories also returns false for a folder
    // that already exists; the check below decides. The error_code overloads report failure
    // without throwing.
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return std::filesystem::is_directory(path, error);
}

char FakeFolders::PathSeparator() const
{
#ifdef _WIN32
    return '\\';
#else
    return '/';
#endif
}

HttpAnswer FakeHttp::Get(const std::string& url, const std::string& userAgent, const HttpValidators& ifChanged,
                         const std::function<bool(const char*, std::size_t)>& sink)
{
    // Recorded before the outcome is chosen, so cancelled and unanswered requests are listed too.
    requested.push_back(url);
    lastUserAgent = userAgent;
    lastValidators = ifChanged;
    const auto found = answers.find(url);
    HttpAnswer answer;
    if (cancelled || found == answers.end()) {
        answer.failure = cancelled ? HttpFailure::Cancelled : HttpFailure::Connect;  // a dead server
        return answer;
    }
    answer.opened = true;
    answer.status = found->second.status;
    const std::string& body = found->second.body;
    // Hands over the body in pieces of at most 1024 bytes: 2500 bytes arrive as 1024, 1024 and
    // 452. If the sink refuses a piece, the answer returns without complete being set; an empty
    // body never calls the sink and is complete.
    for (std::size_t at = 0; at < body.size(); at += 1024)
        if (!sink(body.data() + at, std::min<std::size_t>(1024, body.size() - at)))
            return answer;
    answer.complete = true;
    return answer;
}

namespace {

class ForwardingClock : public Clock {
public:
    explicit ForwardingClock(const Clock& clock) : m_clock(clock) {}
    double Now() const override { return m_clock.Now(); }
    double BankNow() const override { return m_clock.BankNow(); }

private:
    // A reference, so a change to the original clock shows here at once; the original must outlive
    // this object.
    const Clock& m_clock;
};

class ForwardingHttp : public HttpClient {
public:
    explicit ForwardingHttp(HttpClient& http) : m_http(http) {}
    using HttpClient::Get;
    HttpAnswer Get(const std::string& url, const std::string& userAgent, const HttpValidators& ifChanged,
                   const std::function<bool(const char*, std::size_t)>& sink) override
    {
        // Checked before forwarding, so a request stopped here never reaches the shared client's
        // list.
        if (SharedCancelSet()) {
            HttpAnswer cancelled;
            cancelled.failure = HttpFailure::Cancelled;
            return cancelled;
        }
        return m_http.Get(url, userAgent, ifChanged, sink);
    }
    void Cancel() override { m_http.Cancel(); }

private:
    HttpClient& m_http;
};

}  // namespace

// The result must not outlive this FakePlatform, whose clock and HTTP client it refers to. The
// folders are a separate object built from the same path.
Platform FakePlatform::Worker()
{
    Platform worker = MakePlatform();
    worker.clock = std::make_unique<ForwardingClock>(clock);
    worker.folders = std::make_unique<FakeFolders>(folders.appData);
    worker.http = std::make_unique<ForwardingHttp>(http);
    return worker;
}

// The references are bound to services inside platform, so platform must be declared before them:
// members are initialised in order of declaration.
FakePlatform::FakePlatform(const std::string& appData, double now)
    : platform(MakePlatform()),
      clock(InstallFakeClock(platform, now)),
      folders(Install<FakeFolders>(platform.folders, appData)),
      http(Install<FakeHttp>(platform.http))
{
}

}  // namespace pelivar::test
