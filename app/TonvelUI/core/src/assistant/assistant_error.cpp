#include "tonvel_ui/core/assistant/assistant_error.hpp"

#include <fmt/format.h>

namespace tonvel_ui::core {
namespace {

std::string http_description(const AssistantError::Http& e) {
  if (e.status == 401 || e.status == 403) {
    return fmt::format("The provider refused the key ({}). {}", e.status, e.message);
  }
  if (e.status == 429) {
    return fmt::format("The provider is rate limiting requests (429). Try again in a moment. {}", e.message);
  }
  if (e.status < 500) {
    return fmt::format("The provider rejected the request ({} {}). {}", e.status, e.type, e.message);
  }
  return fmt::format("The provider had an error ({} {}). {}", e.status, e.type, e.message);
}

struct DescriptionOf {
  std::string operator()(const AssistantError::MissingKey& e) const {
    return fmt::format("No API key is stored for {}. Add one in the assistant's settings.", e.title);
  }
  std::string operator()(const AssistantError::InvalidURL& e) const {
    return fmt::format("\u201C{}\u201D is not a valid address.", e.address);
  }
  std::string operator()(const AssistantError::Http& e) const { return http_description(e); }
  std::string operator()(const AssistantError::Malformed& e) const {
    return "The provider's answer could not be understood: " + e.detail;
  }
  std::string operator()(const AssistantError::TooManyRounds& e) const {
    return fmt::format("The assistant used {} rounds of tools without finishing and was stopped.", e.rounds);
  }
};

}  // namespace

std::string AssistantError::error_description() const { return std::visit(DescriptionOf{}, reason); }

}  // namespace tonvel_ui::core
