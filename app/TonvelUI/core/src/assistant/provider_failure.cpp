#include "tonvel_ui/core/assistant/provider_failure.hpp"

namespace tonvel_ui::core {
namespace {

struct FailureText {
  std::string operator()(const AssistantError& e) const { return e.error_description(); }
  std::string operator()(const TransportError& e) const { return e.text; }
  std::string operator()(const JSONWriteError& e) const { return e.text; }
};

}  // namespace

std::string failure_description(const ProviderFailure& failure) { return std::visit(FailureText{}, failure); }

}  // namespace tonvel_ui::core
