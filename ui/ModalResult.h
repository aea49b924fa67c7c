#pragma once

namespace pelivar {

// How a modal dialog was closed.
enum class ModalResult { Ok = 1, Cancel = 2 };

}  // namespace pelivar
