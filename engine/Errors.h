#pragma once
// Errors the engine raises to its callers; the front end shows their messages.

#include <exception>
#include <string>
#include <utility>

#include "engine/Translation.h"

namespace pelivar {

// Holds its message in a std::string of its own: std::runtime_error's copy-on-write string
// would link a second string implementation into the statically linked Windows programs.
class EngineError : public std::exception {
public:
    explicit EngineError(std::string message) : m_message(std::move(message)) {}
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

// A settings file that could not be written.
class WriteError : public EngineError {
public:
    explicit WriteError(const std::string& path) : EngineError(FormatText(Tr("Unable to write to {0}"), {path})) {}
};

// A stored document whose date is not yyyy-mm-dd.
class DateError : public EngineError {
public:
    explicit DateError(const std::string& text) : EngineError(FormatText(Tr("'{0}' is not a valid date"), {text})) {}
};

// The text of the application-wide error report: a point is added when the message's last
// character comes after '.' in character code order (letters and digits do).
std::string ErrorReportText(const std::string& message);

}  // namespace pelivar
