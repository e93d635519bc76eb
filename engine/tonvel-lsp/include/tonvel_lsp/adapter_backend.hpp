#pragma once
// The server's backend in the program: the engine library's compile and
// query adapters over one compile cache that lives for the whole run.

#include <memory>

#include "tonvel_lsp/backend.hpp"

namespace tonvel_lsp {

std::unique_ptr<Backend> make_adapter_backend();

}  // namespace tonvel_lsp
