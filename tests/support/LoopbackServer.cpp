#include "tests/support/LoopbackServer.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "engine/RatesUrl.h"
#include "tests/support/TestSupport.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#endif

namespace pelivar::test {

int RatesPort()
{
    const std::string url = pelivar::RatesUrl;
    const std::string loopback = "http://127.0.0.1:";
    if (url.rfind(loopback, 0) != 0)
        return 0;
    return std::atoi(url.c_str() + loopback.size());
}

namespace {

#ifdef _WIN32
using Socket = SOCKET;
constexpr Socket NoSocket = INVALID_SOCKET;
void CloseSocket(Socket s)
{
    closesocket(s);
}
// Winsock must be started before the first socket call of a process. Users hold a function-local
// static of this type, so the start runs once per function, on its first call; repeated starts in
// one process are allowed.
struct WinsockStart {
    WinsockStart()
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
};
#else
using Socket = int;
constexpr Socket NoSocket = -1;
void CloseSocket(Socket s)
{
    close(s);
}
#endif

// One HTTP/1.0 exchange over a plain socket, so steering the server never depends on the
// client under test. Returns the body; throws when the server cannot be reached.
std::string Exchange(int port, const std::string& method, const std::string& path, const std::string& body)
{
#ifdef _WIN32
    static WinsockStart winsock;
#endif
    // Every call uses a connection of its own, so no state is left between two steering calls.
    Socket s = socket(AF_INET, SOCK_STREAM, 0);
    if (s == NoSocket)
        throw std::runtime_error("no socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port and the address go into the structure in network byte order, hence htons and htonl.
    address.sin_port = htons(static_cast<unsigned short>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        CloseSocket(s);
        throw std::runtime_error("loopback server not reachable on port " + std::to_string(port));
    }
    // HTTP/1.0 without keep-alive lets the server mark the end of its answer by closing the
    // connection, which the receiving loop below relies on. Content-Length is sent for a GET too,
    // as 0 when the body is empty.
    std::string request = method + " " + path +
                          " HTTP/1.0\r\nHost: 127.0.0.1\r\nUser-Agent: test-control\r\n"
                          "Content-Length: " +
                          std::to_string(body.size()) + "\r\n\r\n" + body;
    // send may take just part of the data, so the loop goes on from the first byte not yet taken.
    // An error ends the sending, and whatever the server answers is still read.
    for (std::size_t sent = 0; sent < request.size();) {
        int n = send(s, request.data() + sent, static_cast<int>(request.size() - sent), 0);
        if (n <= 0)
            break;
        sent += static_cast<std::size_t>(n);
    }
    std::string answer;
    char buffer[65536];
    // Reads until the server closes (0) or the connection fails (negative). The answer's own
    // Content-Length is not looked at.
    for (;;) {
        int n = recv(s, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    CloseSocket(s);
    // The blank line after the headers is four bytes, and the body starts right behind it. An
    // answer without one yields an empty string, the same as an empty body; the status code is not
    // checked either.
    std::string::size_type end = answer.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : answer.substr(end + 4);
}

// An unset, empty or non-numeric variable gives 0, which the constructors take as "start one
// yourself".
int PortFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? std::atoi(value) : 0;
}

#ifndef _WIN32
// Declared ahead because LoopbackServer::Spawn calls it before its definition further down.
int SpawnScript(std::vector<std::string> args, long& childPid);
#endif

}  // namespace

// Each entry pairs a name for messages with a string ready for SetAnswer or SetYearAnswer. The day
// after tomorrow is passed in because it depends on the clock of the program that fetches.
std::vector<BadServerAnswer> BadServerAnswers(const std::string& dayAfterTomorrow)
{
    return {
        {"404 page", "status?code=404"},
        {"500 page", "status?code=500"},
        {"HTML page with status 200", "html"},
        {"redirect to an HTML page", "redirect?to=/mode/html"},
        {"six redirects in a row", "hops?n=6"},
        {"empty body", "empty"},
        {"body cut off mid-way", "cut"},
        {"body over 8 MiB", "huge"},
        {"host name that does not resolve", std::string("redirect?to=http://") + UnresolvableHost + "/nbrfxrates.xml"},
        // The refresh check refuses a date that does not exist, and never finds a far one out of date.
        {"document dated a day that does not exist", "doc?date=2026-02-30"},
        {"document dated in month 13", "doc?date=2026-13-01"},
        {"document dated 9999-12-31", "doc?date=9999-12-31"},
        {"document dated the day after tomorrow", "doc?date=" + dayAfterTomorrow},
        {"document dated in another format", "doc?date=15.12.2026"},
    };
}

// The socket is bound but never listens, and it is closed before the address is returned, so a
// connection to that port finds no listener.
std::string RefusedUrl()
{
#ifdef _WIN32
    static WinsockStart winsock;
#endif
    // A port the system just gave out and took back: nothing else listens there for a good while.
    Socket s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // sin_port is still 0 here, which asks the system for a free port; getsockname then writes the
    // chosen one back into address.
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    CloseSocket(s);
    return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/nbrfxrates.xml";
}

// Leaves the object in one of three states: using a running server (m_port set, m_pid 0), owning a
// started one (both set), or without a server (m_port 0). Failure to start does not throw, so
// callers have to ask Running().
LoopbackServer::LoopbackServer(int port, Scheme scheme) : m_scheme(scheme)
{
    const bool https = scheme == Scheme::Https;
    // m_pid stays 0 on this path, so the destructor leaves a server it did not start alone.
    if (int running = PortFromEnvironment(https ? "PELIVAR_LOOPBACK_TLS_PORT" : "PELIVAR_LOOPBACK_PORT")) {
        m_port = running;
        if (const char* cert = std::getenv("PELIVAR_LOOPBACK_TLS_CERT"); https && cert)
            m_certificate = cert;
        // An https server cannot be reset from here, since Control throws for that scheme.
        if (!https)
            Reset();
        return;
    }
#ifndef _WIN32
    // The Debian package's interpreter when there is one: it starts at once, unlike wrappers
    // such as pyenv's shims that may come first in PATH.
    const char* python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    // The tests' fixed day is the server's today as well.
    std::vector<std::string> args{
        python, SourcePath("tests/support/loopback_server.py"), "--port", std::to_string(port), "--today", DayText(0)};
    if (https) {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/pelivar-tls-XXXXXX";
        if (!mkdtemp(pattern))
            return;
        m_tlsFolder = pattern;
        args.push_back("--tls");
        args.push_back(m_tlsFolder);
    }
    // A fixed port may still be held by a server of an earlier test on its way out.
    for (int attempt = 0; attempt < 50 && m_port == 0; ++attempt) {
        // At most 50 tries with 49 pauses of 200 ms between them, so close to ten seconds of
        // waiting on top of the starts themselves. With port 0 the system picks a free port, a
        // retry would gain nothing, and the loop ends after one try.
        if (attempt > 0)
            usleep(200 * 1000);
        m_port = Spawn(args);
        if (port == 0)
            break;
    }
    if (m_port != 0 && https)
        m_certificate = m_tlsFolder + "/cert.pem";
#else
    (void)port;
#endif
}

#ifndef _WIN32
// SpawnScript writes m_pid on success alone, so failed tries leave it at 0.
int LoopbackServer::Spawn(std::vector<std::string> args)
{
    return SpawnScript(std::move(args), m_pid);
}

namespace {

// Starts a test server script whose first line of output is its port, once it listens; the port,
// or 0 when it did not come up.
int SpawnScript(std::vector<std::string> args, long& childPid)
{
    std::vector<char*> argv;  // built before fork: the child only calls async-signal-safe functions
    // argv holds pointers into the strings of args, so args must not be changed between here and
    // execvp. The closing null pointer ends the list for execvp.
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0)
        return 0;
    pid_t pid = fork();
    if (pid < 0) {
        close(out[0]);
        close(out[1]);
        return 0;
    }
    if (pid == 0) {
#ifdef __linux__
        prctl(PR_SET_PDEATHSIG, SIGTERM);  // no orphan server holding a port after a crash
#endif
        // The script's standard output becomes the write end of the pipe. Both original
        // descriptors are closed afterwards, so the copy on standard output is the child's one
        // hold on the pipe.
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execvp(argv[0], argv.data());
        // Reached when execvp fails. _exit skips the exit handlers and stream buffers inherited
        // from the test process; the pipe closes with the child, and the parent reads an empty
        // line.
        _exit(127);
    }
    // The parent must give up its own write end first. While it is open, read would never report
    // the end of the pipe, and a child that died without a port would hang the test.
    close(out[1]);
    // The first line is the port, written once the server listens; nothing when it cannot.
    std::string line;
    char c;
    // Reading byte by byte stops exactly at the newline. There is no time limit: the call lasts
    // until the script writes its line or closes its output.
    while (read(out[0], &c, 1) == 1 && c != '\n')
        line += c;
    close(out[0]);
    const int port = std::atoi(line.c_str());
    // An empty line or one without a number counts as a failed start. The child may still be
    // running, so it is told to stop, and waitpid collects it so that no zombie is left.
    if (port == 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return 0;
    }
    childPid = pid;
    return port;
}

}  // namespace
#endif

#ifndef _WIN32
// The script is started once, without retries, and a failure shows as Running() being false.
TlsHelloServer::TlsHelloServer(const std::string& folder, Mode mode) : m_folder(folder)
{
    const char* python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    m_port = SpawnScript(
        {python, SourcePath("tests/support/tls_hello_server.py"), folder, mode == Mode::Serve ? "serve" : "reset"},
        m_pid);
}

TlsHelloServer::~TlsHelloServer()
{
    // The check matters: kill with a process id of 0 would signal the whole process group of the
    // test.
    if (m_pid > 0) {
        kill(static_cast<pid_t>(m_pid), SIGTERM);
        waitpid(static_cast<pid_t>(m_pid), nullptr, 0);
    }
}

std::string TlsHelloServer::Url(const std::string& path) const
{
    return "https://127.0.0.1:" + std::to_string(m_port) + path;
}

// Polls 50 times at 100 ms, so about five seconds at most, for the file to appear in the folder.
// If it never does, the stream fails to open and the list comes back empty.
std::vector<std::string> TlsHelloServer::OfferedGroups() const
{
    const std::string file = m_folder + "/groups.txt";
    for (int i = 0; i < 50 && !std::filesystem::exists(file); ++i)
        usleep(100 * 1000);
    std::vector<std::string> groups;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        groups.push_back(line);
    return groups;
}
#endif

// The server is stopped and waited for before its certificate folder is deleted, so it cannot lose
// files it is using.
LoopbackServer::~LoopbackServer()
{
#ifndef _WIN32
    if (m_pid > 0) {
        kill(static_cast<pid_t>(m_pid), SIGTERM);
        waitpid(static_cast<pid_t>(m_pid), nullptr, 0);
    }
#endif
    if (!m_tlsFolder.empty()) {
        // The overload with an error code keeps a failed deletion from throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_tlsFolder, ignored);
    }
}

std::string LoopbackServer::Url(const std::string& path) const
{
    return std::string(m_scheme == Scheme::Https ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port) + path;
}

// The https case is a mistake in the test and throws logic_error before any connection is made; an
// unreachable server throws runtime_error from Exchange.
std::string LoopbackServer::Control(const std::string& method, const std::string& path, const std::string& body)
{
    if (m_scheme != Scheme::Http)
        throw std::logic_error("only a plain http server is steered");
    return Exchange(m_port, method, path, body);
}

// Turns the answer's own query into further arguments of the control path: "status?code=500"
// becomes "/control/mode?name=status&code=500". Without a question mark find gives npos, and
// substr takes the whole string as the name. Nothing is escaped, so the text has to be fit for a
// URL already.
void LoopbackServer::SetAnswer(const std::string& answer)
{
    std::string::size_type query = answer.find('?');
    std::string name = answer.substr(0, query);
    std::string rest = query == std::string::npos ? "" : "&" + answer.substr(query + 1);
    Control("GET", "/control/mode?name=" + name + rest);
}

void LoopbackServer::SetBody(const std::string& body, int status)
{
    Control("POST", "/control/body?status=" + std::to_string(status), body);
}

void LoopbackServer::SetYearBody(int year, const std::string& body, int status)
{
    Control("POST", "/control/year?year=" + std::to_string(year) + "&status=" + std::to_string(status), body);
}

// The same split as in SetAnswer, with the year in front: 2025 and "status?code=404" give
// "/control/yearmode?year=2025&name=status&code=404".
void LoopbackServer::SetYearAnswer(int year, const std::string& answer)
{
    std::string::size_type query = answer.find('?');
    std::string name = answer.substr(0, query);
    std::string rest = query == std::string::npos ? "" : "&" + answer.substr(query + 1);
    Control("GET", "/control/yearmode?year=" + std::to_string(year) + "&name=" + name + rest);
}

void LoopbackServer::SetTenDaysBody(const std::string& body, int status)
{
    Control("POST", "/control/tendays?status=" + std::to_string(status), body);
}

void LoopbackServer::SetTenDaysAnswer(const std::string& answer)
{
    const std::string::size_type query = answer.find('?');
    const std::string rest = query == std::string::npos ? "" : "&" + answer.substr(query + 1);
    Control("GET", "/control/tendaysmode?name=" + answer.substr(0, query) + rest);
}

void LoopbackServer::SetValidators(const std::string& mode)
{
    Control("GET", "/control/validators?mode=" + mode);
}

std::string LoopbackServer::LastConditions()
{
    return Control("GET", "/control/conditions");
}

std::string LoopbackServer::RequestedPaths()
{
    return Control("GET", "/control/paths");
}

// The count arrives as decimal text; an empty answer reads as 0.
int LoopbackServer::RequestCount()
{
    return std::atoi(Control("GET", "/control/count").c_str());
}

std::string LoopbackServer::LastUserAgent()
{
    return Control("GET", "/control/agent");
}

// The server answers with a port number as text, which goes into the address unchanged.
std::string LoopbackServer::BlackholeUrl()
{
    return "http://127.0.0.1:" + Control("GET", "/control/blackhole") + "/nbrfxrates.xml";
}

void LoopbackServer::Reset()
{
    Control("GET", "/control/reset");
}

std::string LoopbackServer::Fetch(const std::string& path)
{
    return Control("GET", path);
}

// Like LoopbackServer, it prefers a running process and then clears its counters. Otherwise one
// start on a free port is tried, and a failure leaves m_port at 0.
LoopbackProxy::LoopbackProxy()
{
    if (int running = PortFromEnvironment("PELIVAR_PROXY_PORT")) {
        m_port = running;
        Reset();
        return;
    }
#ifndef _WIN32
    const char* python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    m_port = SpawnScript({python, SourcePath("tests/support/loopback_proxy.py"), "--port", "0"}, m_pid);
#endif
}

LoopbackProxy::~LoopbackProxy()
{
#ifndef _WIN32
    if (m_pid > 0) {
        kill(static_cast<pid_t>(m_pid), SIGTERM);
        waitpid(static_cast<pid_t>(m_pid), nullptr, 0);
    }
#endif
}

std::string LoopbackProxy::Address() const
{
    return "127.0.0.1:" + std::to_string(m_port);
}

std::string LoopbackProxy::ScriptUrl(bool throughProxy) const
{
    return "http://" + Address() + "/proxy.pac?to=" + (throughProxy ? "proxy" : "direct");
}

std::string LoopbackProxy::Control(const std::string& path)
{
    return Exchange(m_port, "GET", path, "");
}

// Forward(8080) sends "&upstream=8080"; with 0 the argument is left out altogether.
void LoopbackProxy::Forward(int upstreamPort)
{
    Control("/control/mode?name=forward" + (upstreamPort ? "&upstream=" + std::to_string(upstreamPort) : ""));
}

void LoopbackProxy::AskForCredentials(const std::string& schemes)
{
    Control("/control/mode?name=auth&schemes=" + schemes);
}

int LoopbackProxy::RequestCount()
{
    return std::atoi(Control("/control/count").c_str());
}

std::string LoopbackProxy::CredentialSchemes()
{
    return Control("/control/auth");
}

void LoopbackProxy::Reset()
{
    Control("/control/reset");
}

// Every failure returns with m_port at 0, m_listener at -1 and no thread, a state the destructor
// handles. The thread starts last because Serve reads m_listener.
SilentServer::SilentServer(int port)
{
#ifdef _WIN32
    static WinsockStart winsock;
#endif
    Socket s = socket(AF_INET, SOCK_STREAM, 0);
    if (s == NoSocket)
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<unsigned short>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // A fixed port may still hold connections of an earlier server that are closing.
    const int reuse = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&reuse), sizeof reuse);
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(s, 16) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        CloseSocket(s);
        return;
    }
    m_listener = static_cast<long long>(s);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Serve(); });
}

// The order is fixed: raise the flag, join, then close. m_accepted has no lock, so it may be read
// here only once the thread that fills it has ended, and the listener must stay open while that
// thread still selects on it.
SilentServer::~SilentServer()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    for (const long long s : m_accepted)
        CloseSocket(static_cast<Socket>(s));
    if (m_listener != -1)
        CloseSocket(static_cast<Socket>(m_listener));
}

std::string SilentServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

// 1200 rounds of 50 ms make the minute. m_connections is atomic because Serve raises it on the
// other thread.
bool SilentServer::WaitForConnection() const
{
    for (int i = 0; i < 1200 && m_connections == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return m_connections > 0;
}

void SilentServer::Serve()
{
    const Socket listener = static_cast<Socket>(m_listener);
    while (!m_stop) {
        // select overwrites the set, and on Linux the timeout too, so both are built anew in every
        // round.
        fd_set ready;
        FD_ZERO(&ready);
        FD_SET(listener, &ready);
        timeval wait{0, 100 * 1000};
        // The 100 ms limit is what lets the loop notice m_stop without a connection coming in; a
        // timeout and an error both lead back to that check.
        if (select(static_cast<int>(listener) + 1, &ready, nullptr, nullptr, &wait) <= 0)
            continue;
        const Socket accepted = accept(listener, nullptr, nullptr);
        if (accepted == NoSocket)
            continue;
        // The socket is kept open and unanswered until the destructor closes it, which is what
        // makes a client wait.
        m_accepted.push_back(static_cast<long long>(accepted));
        ++m_connections;
    }
}

}  // namespace pelivar::test
