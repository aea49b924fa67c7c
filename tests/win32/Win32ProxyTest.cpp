// The proxy of the user's Internet settings, through the test proxy on 127.0.0.1: a fixed proxy
// with its bypass list, a proxy script, and a proxy that asks for credentials.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>

#include "engine/Platform.h"
#include "platform/win32/WinHttpClient.h"
#include "platform/win32/WinHttpProxy.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestSupport.h"
#include "tests/win32/CompanionProcess.h"

namespace pelivar {
namespace {

// Writes Internet settings into the current user's registry, fetches from a loopback server
// standing for the bank, and counts the requests at that server and at a loopback proxy to tell
// which route was taken. An InternetSettings object must stay alive around a fetch, because its
// constructor writes the values and its destructor deletes them. The fixture supplies both
// servers, and the proxy either forwards or asks for credentials. One test runs the companion
// program instead of fetching in process. The last two tests call ProxyServerFor and ProxyBypassed
// directly and need neither registry nor servers.
const wchar_t* const SettingsKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

// The settings' flags in the connection's record.
constexpr std::uint32_t Direct = 1, FixedProxy = 2, Script = 4, Discovery = 8;

// The current user's Internet settings as the settings' page writes them: the connection's
// record (which WinHTTP reads, on Wine too) and the plain values beside it. Gone again at the end.
class InternetSettings {
public:
    InternetSettings(std::uint32_t flags, const std::string& proxy, const std::string& bypass = "",
                     const std::string& script = "")
    {
        std::string record;
        // Appends a number as four bytes, lowest first: Direct | FixedProxy is 3 and becomes 03 00
        // 00 00.
        auto add = [&record](std::uint32_t value) {
            for (int shift = 0; shift < 32; shift += 8)
                record += static_cast<char>((value >> shift) & 0xff);
        };
        add(0x46);  // the record's version
        add(1);     // how often it was changed
        add(flags);
        // A text goes in as its length in bytes and then its characters, with no terminator; an
        // empty one leaves just a zero length. The order proxy, bypass, script belongs to the
        // layout.
        for (const std::string* text : {&proxy, &bypass, &script}) {
            add(static_cast<std::uint32_t>(text->size()));
            record += *text;
        }
        record += std::string(32, '\0');
        Write(L"\\Connections", L"DefaultConnectionSettings", REG_BINARY, record);
        // The plain value knows only about the fixed proxy: flags 3 give 1, while Direct | Script,
        // 5, gives 0.
        const DWORD enabled = (flags & FixedProxy) ? 1 : 0;
        Write(L"", L"ProxyEnable", REG_DWORD, std::string(reinterpret_cast<const char*>(&enabled), sizeof enabled));
        Write(L"", L"ProxyServer", REG_SZ, proxy);
        Write(L"", L"ProxyOverride", REG_SZ, bypass);
        // Written only when there is a script, so a value left by an earlier object would stay in
        // force; the destructor therefore deletes this name too.
        if (!script.empty())
            Write(L"", L"AutoConfigURL", REG_SZ, script);
    }
    // The values are deleted, not put back to what they held before. Deleting a name that was
    // never written returns an error, which is ignored.
    ~InternetSettings()
    {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, (std::wstring(SettingsKey) + L"\\Connections").c_str(),
                           L"DefaultConnectionSettings");
        for (const wchar_t* name : {L"ProxyEnable", L"ProxyServer", L"ProxyOverride", L"AutoConfigURL"})
            RegDeleteKeyValueW(HKEY_CURRENT_USER, SettingsKey, name);
    }
    // A copy's destructor would delete the values while the first object still counts on them.
    InternetSettings(const InternetSettings&) = delete;
    InternetSettings& operator=(const InternetSettings&) = delete;

private:
    // ASSERT_EQ returns from the function it stands in, which a constructor does not allow, so the
    // registry calls have a void helper of their own. After a failure here the constructor goes on
    // to its next value.
    static void Write(const std::wstring& subkey, const wchar_t* name, DWORD type, std::string bytes)
    {
        if (type == REG_SZ) {
            std::wstring wide(bytes.begin(), bytes.end());  // ASCII only here
            // The size of a REG_SZ value counts the terminating null, hence the + 1: an empty text
            // is stored as 2 bytes, not 0.
            bytes.assign(reinterpret_cast<const char*>(wide.c_str()), (wide.size() + 1) * sizeof(wchar_t));
        }
        HKEY key;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (SettingsKey + subkey).c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // EXPECT rather than ASSERT, so that the key is closed even when the value could not be
        // set.
        EXPECT_EQ(RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                                 static_cast<DWORD>(bytes.size())),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
};

// Makes a new client for each call, so that no client state passes from one case to the next. The
// body is collected piece by piece; without a body pointer the pieces are dropped.
HttpAnswer Fetch(const std::string& url, std::string* body = nullptr)
{
    WinHttpClient client(30000, 20000);
    return client.Get(url, "win32_tests.exe", [&](const char* data, std::size_t size) {
        if (body)
            body->append(data, size);
        return true;
    });
}

class WinHttpProxy : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test's body from running, so the tests may take both servers
        // as present.
        if (!server.Running() || !proxy.Running())
            GTEST_SKIP() << "no loopback server or proxy (PELIVAR_LOOPBACK_PORT, PELIVAR_PROXY_PORT)";
    }
    test::LoopbackServer server;
    test::LoopbackProxy proxy;
};

TEST_F(WinHttpProxy, TheSettingsChooseTheRoute)
{
    const std::string at = proxy.Address();
    const std::string refusedScript = test::RefusedUrl();
    const std::string port = std::to_string(server.Port());
    struct Case {
        const char* name;
        std::uint32_t flags;
        std::string proxy, bypass, script;
        std::string host;  // of the bank's address
        bool throughProxy;
    };
    // Where a list holds two proxies, the one for https is port 1 on loopback, so picking the
    // wrong entry would not reach the counting proxy. The rows with a script or discovery also set
    // a fixed proxy where precedence matters: a script that says direct wins over it, and one that
    // cannot be fetched falls back to it.
    const Case cases[] = {
        {"no proxy", Direct, "", "", "", "127.0.0.1", false},
        {"a fixed proxy", Direct | FixedProxy, at, "", "", "127.0.0.1", true},
        {"a proxy for each scheme", Direct | FixedProxy, "https=127.0.0.1:1;http=" + at, "", "", "127.0.0.1", true},
        {"a proxy for https only", Direct | FixedProxy, "https=" + at, "", "", "127.0.0.1", false},
        {"the bank's address bypassed", Direct | FixedProxy, at, "intra.example;127.0.0.1", "", "127.0.0.1", false},
        {"a bypass with a wildcard", Direct | FixedProxy, at, "127.0.*", "", "127.0.0.1", false},
        {"a bypass of another port", Direct | FixedProxy, at, "127.0.0.1:1", "", "127.0.0.1", true},
        {"the bank's port bypassed", Direct | FixedProxy, at, "127.0.0.1:" + port, "", "127.0.0.1", false},
        {"<local> and a dotted address", Direct | FixedProxy, at, "<local>", "", "127.0.0.1", true},
        {"<local> and a name without a dot", Direct | FixedProxy, at, "<local>", "", "localhost", false},
        {"a script that names the proxy", Direct | Script, "", "", proxy.ScriptUrl(true), "127.0.0.1", true},
        {"a script that says direct", Direct | Script | FixedProxy, at, "", proxy.ScriptUrl(false), "127.0.0.1", false},
        {"a script that cannot be had, then the fixed proxy", Direct | Script | FixedProxy, at, "", refusedScript,
         "127.0.0.1", true},
        {"discovery that finds nothing, then the fixed proxy", Direct | Discovery | FixedProxy, at, "", "", "127.0.0.1",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop so that its destructor clears the registry before the next case
        // writes its own values.
        InternetSettings settings(c.flags, c.proxy, c.bypass, c.script);
        proxy.Forward();
        proxy.Reset();
        server.Reset();
        std::string body;
        const HttpAnswer answer = Fetch("http://" + c.host + ":" + port + "/nbrfxrates.xml", &body);
        EXPECT_TRUE(answer.complete) << answer.detail;
        EXPECT_EQ(answer.status, 200);
        EXPECT_NE(body.find("<Cube date="), std::string::npos);
        // One request even in the script rows: fetching the script itself must not be among those
        // counted.
        EXPECT_EQ(proxy.RequestCount(), c.throughProxy ? 1 : 0);
        // The bank's server sees one request on either route, since the proxy passes on what it
        // gets.
        EXPECT_EQ(server.RequestCount(), 1);
    }
}

TEST_F(WinHttpProxy, AProxyAskingForCredentialsGetsTheLogonOnlyWhereItTakesOne)
{
    // One object serves all the cases, as only the schemes the proxy asks for change.
    InternetSettings settings(Direct | FixedProxy, proxy.Address());
    struct Case {
        const char* schemes;
        int requests;  // 2: sent again with the logon offered
    } cases[] = {{"Basic", 1}, {"Digest,Basic", 1}, {"NTLM", 2}, {"Negotiate,NTLM", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.schemes);
        proxy.Reset();
        server.Reset();
        proxy.AskForCredentials(c.schemes);
        const HttpAnswer answer = Fetch(server.Url("/nbrfxrates.xml"));
        // Wine has no logon to give (its NTLM needs Samba's winbind), so the proxy still refuses;
        // the engine names the cause from the status.
        EXPECT_TRUE(answer.opened);
        EXPECT_EQ(answer.status, 407);
        EXPECT_EQ(proxy.RequestCount(), c.requests);
        EXPECT_EQ(proxy.CredentialSchemes().find("Basic"), std::string::npos) << "a password was sent";
        // The refusal comes from the proxy, so nothing may have reached the bank's server.
        EXPECT_EQ(server.RequestCount(), 0);
    }
}

TEST_F(WinHttpProxy, TheCompanionRefreshesThroughTheProxyAndNamesOneThatAsksForAPassword)
{
    const int ratesPort = test::RatesPort();
    if (ratesPort == 0)
        GTEST_SKIP() << "the built-in address is not on loopback";
    // Nothing listens at the built-in address: only the proxy, carrying the request to the test's
    // server, can answer it.
    const std::string stored = MakePlatform().folders->AppDataFolder() + "\\Pelivar\\exrate.xml";
    // The companion writes to the real application data folder, so the earlier bytes are kept here
    // and put back at the end.
    const std::string before = test::ReadBytes(stored);
    InternetSettings settings(Direct | FixedProxy, proxy.Address(), "<local>");
    proxy.Forward(server.Port());

    const auto [status, err] = test::RunCompanion("--refresh");
    EXPECT_EQ(status, 0u) << err;
    EXPECT_NE(err.find("Successfully refreshed!"), std::string::npos) << err;
    EXPECT_EQ(proxy.RequestCount(), 1);
    EXPECT_EQ(server.RequestCount(), 1);

    // Starts the count afresh for the second run. Basic alone gets no second try, so one request
    // is expected again.
    proxy.Reset();
    proxy.AskForCredentials("Basic");
    const auto [refusedStatus, refusedErr] = test::RunCompanion("--refresh");
    EXPECT_EQ(refusedStatus, 1u);
    // Position 0: the error output must begin with this message, not just contain it.
    EXPECT_EQ(refusedErr.find("pelivar-rates: the proxy asks for a password"), 0u) << refusedErr;
    EXPECT_EQ(proxy.RequestCount(), 1);

    // Empty earlier bytes are taken to mean that there was no file, so the one the companion made
    // is removed.
    if (before.empty())
        DeleteFileA(stored.c_str());
    else
        test::WriteBytes(stored, before);
}

TEST(WinHttpProxyRules, TheServerForEachScheme)
{
    struct Case {
        const wchar_t* list;
        const wchar_t* scheme;
        const wchar_t* server;
    } cases[] = {
        {L"proxy:8080", L"http", L"proxy:8080"},
        {L"proxy:8080", L"https", L"proxy:8080"},
        {L"http://proxy:8080", L"http", L"proxy:8080"},
        {L"http=a:1;https=b:2", L"https", L"b:2"},
        {L"HTTP=a:1; https=b:2", L"http", L"a:1"},
        {L"ftp=c:3;https=b:2", L"http", L""},
        {L"", L"http", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProxyServerFor(c.list, c.scheme), c.server) << c.list << " " << c.scheme;
}

TEST(WinHttpProxyRules, TheBypassList)
{
    // Both ";" and "," part the entries, and empty entries match nothing. A pattern must cover the
    // whole host, so "*.bnr.ro" does not match "bnr.ro.example". An entry with a port matches that
    // port alone: "curs.bnr.ro:8443" leaves port 443 on the proxy.
    struct Case {
        const wchar_t* bypass;
        const wchar_t* host;
        int port;
        bool bypassed;
    } cases[] = {
        {L"<local>", L"intranet", 80, true},
        {L"<local>", L"curs.bnr.ro", 443, false},
        {L"*.bnr.ro", L"curs.bnr.ro", 443, true},
        {L"*.BNR.ro", L"Curs.bnr.RO", 443, true},
        {L"*.bnr.ro", L"bnr.ro.example", 443, false},
        {L"10.*;192.168.*", L"192.168.1.5", 80, true},
        {L"10.*, 192.168.*", L"10.0.0.1", 80, true},
        {L"curs.bnr.ro:8443", L"curs.bnr.ro", 443, false},
        {L"curs.bnr.ro:443", L"curs.bnr.ro", 443, true},
        {L"https://curs.bnr.ro", L"curs.bnr.ro", 443, true},
        {L"", L"curs.bnr.ro", 443, false},
        {L";;", L"curs.bnr.ro", 443, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProxyBypassed(c.bypass, c.host, c.port), c.bypassed) << c.bypass << " " << c.host;
}

}  // namespace
}  // namespace pelivar
