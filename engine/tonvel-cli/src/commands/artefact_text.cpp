/*
 * Runs the writer and turns any std::exception it throws into an Internal failure carrying its
 * message.
 */
#include "artefact_text.hpp"

#include <exception>

namespace tonvel_cli {

std::expected<std::string, Failure> artefact_text(const std::function<std::string()>& write) {
  try {
    return write();
  } catch (const std::exception& e) {
    return std::unexpected(Internal{e.what()});
  }
}

}  // namespace tonvel_cli
