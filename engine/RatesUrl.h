#pragma once

namespace pelivar {

// Address of the bank's daily rates document, fixed when the program is built.
extern const char* const RatesUrl;

}  // namespace pelivar
