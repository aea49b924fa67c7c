#pragma once
// Errors the engine raises to its callers; the front end shows their messages.

#include <stdexcept>
#include <string>

namespace pelivar {

class EngineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A settings file that could not be written.
class WriteError : public EngineError {
public:
    explicit WriteError(const std::string& path) : EngineError("Unable to write to " + path) {}
};

// A stored document whose date is not yyyy-mm-dd.
class DateError : public EngineError {
public:
    explicit DateError(const std::string& text) : EngineError("'" + text + "' is not a valid date") {}
};

// The text of the application-wide error report: a point is added when the message's last
// character comes after '.' in character code order (letters and digits do).
std::string ErrorReportText(const std::string& message);

}  // namespace pelivar
