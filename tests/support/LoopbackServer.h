#pragma once
// The test web server (tests/support/loopback_server.py) on 127.0.0.1, steered over HTTP.

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace pelivar::test {

// The port of the address built into the test build's programs (PELIVAR_RATES_URL, for example
// http://127.0.0.1:47311/nbrfxrates.xml): a server there is what they fetch from. 0 when the
// built-in address is not on loopback.
int RatesPort();

// An address on 127.0.0.1 where nothing listens: a fetch from it is refused at once.
std::string RefusedUrl();

// An answer of the server (in SetAnswer's form) that a fetch must never store.
struct BadServerAnswer {
    std::string name;
    std::string answer;
};
// Every such answer: error pages, broken bodies, redirects that never end or lead to a host that
// does not resolve, and documents dated so that, stored, they would stop the refresh for good.
// dayAfterTomorrow is that day of the fetching program's clock, yyyy-mm-dd.
std::vector<BadServerAnswer> BadServerAnswers(const std::string& dayAfterTomorrow);

class LoopbackServer {
public:
    enum class Scheme { Http, Https };

    // Starts the server on port (0: any free port) and waits until it listens. When the
    // environment names a running server (PELIVAR_LOOPBACK_PORT, or PELIVAR_LOOPBACK_TLS_PORT
    // for https) that one is used instead and reset. Running() tells whether a server is there.
    explicit LoopbackServer(int port = 0, Scheme scheme = Scheme::Http);
    // Stops a server this object started.
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    bool Running() const { return m_port != 0; }
    int Port() const { return m_port; }
    // "http://127.0.0.1:<port><path>" (or https).
    std::string Url(const std::string& path) const;
    // The self-signed certificate of an https server ("" when unknown).
    const std::string& CertificateFile() const { return m_certificate; }

    // Chooses the answer for /nbrfxrates.xml: an answer name with its query arguments,
    // for example "doc?date=2026-12-14" or "status?code=500".
    void SetAnswer(const std::string& answer);
    // Serves these bytes with this status for /nbrfxrates.xml.
    void SetBody(const std::string& body, int status = 200);
    // Serves these bytes with this status for the year's document, /files/xml/years/nbrfxratesYYYY.xml
    // (a year given nothing answers 404).
    void SetYearBody(int year, const std::string& body, int status = 200);
    // Chooses an answer of SetAnswer's kind for the year's document.
    void SetYearAnswer(int year, const std::string& answer);
    // Serves these bytes with this status as the ten-day document, /nbrfxrates10days.xml (by
    // default the current document's date and the nine weekdays before it, while that is a doc
    // answer; else the current answer).
    void SetTenDaysBody(const std::string& body, int status = 200);
    // Chooses an answer of SetAnswer's kind for the ten-day document.
    void SetTenDaysAnswer(const std::string& answer);
    // How the documents' ETag and Last-Modified are handled: "honour" (the default: a request
    // naming them is answered 304), "ignore" (sent, but every answer is the whole document) or
    // "none" (not sent).
    void SetValidators(const std::string& mode);
    // The If-None-Match and If-Modified-Since lines of the last request, one a line ("" for none).
    std::string LastConditions();
    // The paths requested outside the control paths since the last Reset, one a line.
    std::string RequestedPaths();
    // Requests served outside the control paths since the last Reset.
    int RequestCount();
    // User-Agent of the last such request.
    std::string LastUserAgent();
    // An address on 127.0.0.1 where connecting never completes.
    std::string BlackholeUrl();
    // Today's document for /nbrfxrates.xml, counters cleared.
    void Reset();
    // The body the server sends for a GET of path, read without the program's client (it counts
    // as a request). Like the other steering calls, for plain http servers only.
    std::string Fetch(const std::string& path);

private:
    // Starts the server process; its port, or 0 when it did not come up.
    int Spawn(std::vector<std::string> args);
    std::string Control(const std::string& method, const std::string& path, const std::string& body = "");

    int m_port = 0;
    Scheme m_scheme;
    long m_pid = 0;
    std::string m_certificate;
    std::string m_tlsFolder;
};

// The test proxy (tests/support/loopback_proxy.py) on 127.0.0.1: a plain HTTP forward proxy that
// counts what it carries and can ask for credentials instead.
class LoopbackProxy {
public:
    // Starts the proxy on any free port, or uses the one the environment names
    // (PELIVAR_PROXY_PORT) after a reset. Running() tells whether a proxy is there.
    LoopbackProxy();
    ~LoopbackProxy();
    LoopbackProxy(const LoopbackProxy&) = delete;
    LoopbackProxy& operator=(const LoopbackProxy&) = delete;

    bool Running() const { return m_port != 0; }
    // "127.0.0.1:<port>", as a proxy is named in the system's settings.
    std::string Address() const;
    // A proxy auto-config script at the proxy that sends every address to it, or every one direct.
    std::string ScriptUrl(bool throughProxy) const;
    // Carries every request to the server its address names, or, with upstreamPort, to that port
    // on 127.0.0.1 whatever the address names.
    void Forward(int upstreamPort = 0);
    // Answers every request with 407 and one challenge per scheme ("Basic", "NTLM,Negotiate").
    void AskForCredentials(const std::string& schemes);
    // Requests proxied (carried or refused) since the last reset.
    int RequestCount();
    // The schemes of the Proxy-Authorization headers received, one a line.
    std::string CredentialSchemes();
    void Reset();

private:
    std::string Control(const std::string& path);

    int m_port = 0;
    long m_pid = 0;
};

// A TLS server on 127.0.0.1 for one connection (tests/support/tls_hello_server.py) that records
// the key-exchange groups of the client's hello. Not on Windows.
class TlsHelloServer {
public:
    enum class Mode {
        Serve,  // openssl s_server -msg with a certificate it makes: serves the files put in Folder()
        Reset,  // resets the connection once the hello has come
    };
    // folder must exist; files to serve go there before the server starts.
    TlsHelloServer(const std::string& folder, Mode mode);
    ~TlsHelloServer();
    TlsHelloServer(const TlsHelloServer&) = delete;
    TlsHelloServer& operator=(const TlsHelloServer&) = delete;

    bool Running() const { return m_port != 0; }
    // "https://127.0.0.1:<port><path>".
    std::string Url(const std::string& path) const;
    // The certificate the client must trust (Serve).
    std::string CertificateFile() const { return m_folder + "/cert.pem"; }
    // The groups the hello offered, four hex digits each ("001d" is X25519), in its order; waits
    // a few seconds for them, empty when no hello came.
    std::vector<std::string> OfferedGroups() const;

private:
    std::string m_folder;
    int m_port = 0;
    long m_pid = 0;
};

// A server of the test's own on 127.0.0.1 that accepts every connection and never sends a byte:
// a bank that stalls before its answer. Needs no Python, so it runs under Wine as well.
class SilentServer {
public:
    // Listens on port (0: any free port); Port() is 0 when it could not.
    explicit SilentServer(int port = 0);
    // Closes every connection it holds.
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    int Port() const { return m_port; }
    std::string Url(const std::string& path) const;
    // Waits until a connection has come, at most a minute; false when none came.
    bool WaitForConnection() const;

private:
    void Serve();

    long long m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::vector<long long> m_accepted;
    std::thread m_thread;
};

}  // namespace pelivar::test
