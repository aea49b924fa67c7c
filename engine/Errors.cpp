/*
 * Punctuates error messages for display; the unsigned cast ranks non-ASCII bytes above '.'.
 */
#include "engine/Errors.h"

namespace pelivar {

std::string ErrorReportText(const std::string& message)
{
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + ".";
    return message;
}

}  // namespace pelivar
