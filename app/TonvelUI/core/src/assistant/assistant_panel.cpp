#include "tonvel_ui/core/assistant/assistant_panel.hpp"

#include "tonvel_ui/core/manual/manual_text.hpp"
#include "tonvel_ui/core/unicode_text.hpp"

namespace tonvel_ui::core {

std::optional<std::string> kind_entry(const SettingsDictionary& entries, AssistantProviderKind kind) {
  const auto found = entries.find(provider_kind_info(kind).raw_value);
  if (found == entries.end()) return std::nullopt;
  return found->second;
}

std::string consent_key(AssistantProviderKind kind, std::string_view host) {
  std::string key(provider_kind_info(kind).raw_value);
  return key.append("|").append(host);
}

bool has_consent(bool on_this_computer, const SettingsDictionary& consents, std::string_view key) {
  if (on_this_computer) return true;
  const auto found = consents.find(key);
  return found != consents.end() && found->second == "yes";
}

bool is_configured(AssistantProviderKind kind, bool key_present, std::string_view model) {
  return (!provider_kind_info(kind).needs_key || key_present) && !model.empty();
}

AssistantPanel choose_panel(bool configured, bool consent, std::string_view mode, bool agent_exists) {
  if (!configured) return is_compose_mode(mode) ? AssistantPanel::KeySetup : AssistantPanel::Off;
  if (!consent) return AssistantPanel::Consent;
  if (is_compose_mode(mode)) return AssistantPanel::Compose;
  return agent_exists ? AssistantPanel::Chat : AssistantPanel::Nothing;
}

std::string provider_header_title(AssistantProviderKind kind, std::string_view model) {
  std::string title(provider_kind_info(kind).title);
  return title.append(" \u00B7 ").append(model.empty() ? std::string_view("no model chosen") : model);
}

std::string provider_destination(bool on_this_computer, std::string_view host) {
  if (on_this_computer) return "stays on this computer";
  return std::string("sends to ").append(host);
}

std::string_view key_field_placeholder(AssistantProviderKind kind) {
  return kind == AssistantProviderKind::Anthropic ? "Anthropic API key (sk-ant-\u2026)" : "API key";
}

bool may_save_key(std::string_view typed) { return !trim_whitespace(typed).empty(); }

std::optional<std::string> key_to_store(std::string_view typed) {
  const std::string_view key = trim_white_space(typed);
  if (key.empty()) return std::nullopt;
  return std::string(key);
}

}  // namespace tonvel_ui::core
