#pragma once
// The tool's own JSON documents as text: keys in ascending byte order (the
// plain json type keeps them sorted), two spaces per level, a final line
// feed; non-finite numbers print as null and an invalid byte in a text is
// replaced rather than thrown over.

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace tonvel_cli {

std::string json_text(const nlohmann::json& document);

}  // namespace tonvel_cli
