#pragma once
// What the assistant workspace shows and may send, decided from its stored
// choices: the effective provider kind, whether the provider is configured,
// whether the user consented to send to its host, and which of the five
// panels stands below the header.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tonvel_ui/core/assistant/dictionary_setting.hpp"
#include "tonvel_ui/core/assistant/provider_kind.hpp"

namespace tonvel_ui::core {

// The stored modes; only the exact text "compose" selects compose, any
// other behaves as chat.
inline constexpr std::string_view kChatMode = "chat";
inline constexpr std::string_view kComposeMode = "compose";

constexpr bool is_compose_mode(std::string_view mode) { return mode == kComposeMode; }

// The kind a stored raw value names, Anthropic when it names none.
constexpr AssistantProviderKind effective_provider_kind(std::string_view raw) {
  return provider_kind_from_raw(raw).value_or(AssistantProviderKind::Anthropic);
}

// The stored entry of a per-kind setting (base address or model): present
// even when empty, which then stays empty rather than taking the default.
std::optional<std::string> kind_entry(const SettingsDictionary& entries, AssistantProviderKind kind);

// The key a consent is stored under: the kind's raw value, "|", the host.
std::string consent_key(AssistantProviderKind kind, std::string_view host);

// Consent is never asked for a server on this computer; otherwise it is the
// stored "yes" under the key.
bool has_consent(bool on_this_computer, const SettingsDictionary& consents, std::string_view key);

// A local server needs no key; every provider needs a model.
bool is_configured(AssistantProviderKind kind, bool key_present, std::string_view model);

enum class AssistantPanel : std::uint8_t {
  // The key setup (compose mode without configuration).
  KeySetup,
  // "The assistant is off".
  Off,
  // The consent to send to the provider's host.
  Consent,
  Compose,
  Chat,
  // Nothing yet: the agent is made when the workspace first shows.
  Nothing,
};

// The first that applies: key setup (not configured, compose mode), off
// (not configured), consent (none given), compose (compose mode), chat (an
// agent exists), nothing.
AssistantPanel choose_panel(bool configured, bool consent, std::string_view mode, bool agent_exists);

// The header's texts: the kind's title, " · " and the model, or "no model
// chosen"; and where requests go: "stays on this computer", or "sends to "
// and the host.
std::string provider_header_title(AssistantProviderKind kind, std::string_view model);
std::string provider_destination(bool on_this_computer, std::string_view host);

// Entering a key (the key setup and the settings sheet). The field's
// placeholder: "Anthropic API key (sk-ant-…)" for Anthropic, "API key" for
// the others.
std::string_view key_field_placeholder(AssistantProviderKind kind);
// Save Key is enabled while the field holds more than spaces and tabs.
bool may_save_key(std::string_view typed);
// The key to store: the field trimmed of white space and line breaks; none
// when nothing is left (a pasted line break alone saves nothing).
std::optional<std::string> key_to_store(std::string_view typed);

}  // namespace tonvel_ui::core
