#pragma once
// What a fetch of a rates document came to, and the one wording of each cause.

#include <string>

#include "engine/Platform.h"

namespace pelivar {

enum class FetchFailure {
    None,              // a usable document replaced the stored one
    Status,            // the server answered with a status other than 2xx
    ProxyAuth,         // a proxy on the way wants credentials the program does not have (407)
    Connect,           // no connection to the server
    Timeout,           // a connect, a stall or the whole fetch ran out of time
    Cancelled,         // the program ended it (Exit, Ctrl+C)
    Broken,            // a broken answer: bad headers, TLS, redirects, a cut transfer
    HandshakeReset,    // the server closed the connection during the TLS handshake
    TooLarge,          // more than MaxDocumentSize
    NotRatesDocument,  // an answer that is not a rates document (an error page, say)
    BadDate,           // a rates document with an impossible or far-future date
    WriteFailed,       // the fetched copy could not be written or put in place
};

struct FetchResult {
    FetchFailure failure = FetchFailure::None;
    int status = 0;      // with Status
    std::string host;    // the server's name, from the address
    std::string detail;  // the system's or library's words; with BadDate the date found
    long seconds = 0;    // with Timeout: the limit that ran out
    std::string file;    // with WriteFailed: the file that could not be written
    // A success without a new copy: the server answered a conditional request with 304, so
    // nothing was written and what is stored stays (nothing newer, as far as the server knows).
    bool notModified = false;
    // With a success: the ETag and Last-Modified of the copy now stored, as the server sent them.
    HttpValidators validators;

    bool Ok() const { return failure == FetchFailure::None; }
    explicit operator bool() const { return Ok(); }
};

// The server's name in an address ("curs.bnr.ro" of "https://curs.bnr.ro/nbrfxrates.xml").
std::string HostOfUrl(const std::string& url);

// One line, for a person: "HTTP 503", "could not connect to curs.bnr.ro: Connection refused",
// "no answer within 60 s", "not a rates document", ... "" for a success.
std::string FetchFailureText(const FetchResult& result);

}  // namespace pelivar
