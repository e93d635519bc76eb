/*
 * Turns a provider failure into text a user can read, and builds the notice shown when a model
 * server cannot be reached, whose advice differs when the address is on this computer.
 */
#include "tonvel_ui/core/assistant/provider_failure.hpp"

#include <fmt/format.h>

namespace tonvel_ui::core {
namespace {

// std::visit needs one overload here for each alternative of ProviderFailure; a transport or
// JSON-writing failure gives its stored text as it is.
struct FailureText {
  std::string operator()(const AssistantError& e) const { return e.error_description(); }
  std::string operator()(const TransportError& e) const { return e.text; }
  std::string operator()(const JSONWriteError& e) const { return e.text; }
};

}  // namespace

std::string failure_description(const ProviderFailure& failure) { return std::visit(FailureText{}, failure); }

std::string unreachable_text(std::string_view base_url, std::string_view reason, bool on_this_computer) {
  std::string text = fmt::format("Could not reach {} ({}).", base_url, reason);
  if (on_this_computer) {
    text += " Start the model server at that address on this computer, or change the address in the assistant's "
            "settings.";
  } else {
    text += " Check the network connection, or the address in the assistant's settings.";
  }
  return text;
}

}  // namespace tonvel_ui::core
