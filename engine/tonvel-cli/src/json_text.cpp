#include "json_text.hpp"

#include <nlohmann/json.hpp>

namespace tonvel_cli {

std::string json_text(const nlohmann::json& document) {
  // The dump arguments are indent 2 with spaces, raw non-ASCII (no escaping) and replacement of
  // invalid UTF-8.
  return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace tonvel_cli
