#pragma once
// The four kinds of language-model provider the assistant can talk to, with
// what each kind brings: its raw value (what the settings store and the
// keyring's account name), its title, its default base address and model,
// and whether it needs a key. Anthropic is served by the Messages client,
// the other three by the chat-completions client.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "tonvel_ui/core/assistant/provider_constants.hpp"

namespace tonvel_ui::core {

// In the order the kinds are listed wherever they are shown.
enum class AssistantProviderKind : std::uint8_t { Anthropic, OpenAI, OpenRouter, Local };

struct ProviderKindInfo {
  AssistantProviderKind kind;
  std::string_view raw_value;
  // English; the views translate only "Local model".
  std::string_view title;
  std::string_view default_base_url;
  std::string_view default_model;
  bool needs_key;
  // What the consent panel tells of the provider's own handling of a
  // request beyond answering it (English; empty when the client asks for
  // nothing of the kind).
  std::string_view consent_note;
};

inline constexpr std::array<ProviderKindInfo, 4> kProviderKinds = {{
    {AssistantProviderKind::Anthropic, "anthropic", "Anthropic", provider_constants::kAnthropicBaseURL,
     provider_constants::kAnthropicModel, true,
     // The client asks for the fallback with every request.
     "With Anthropic, a request declined by a safety filter is retried on the provider's default fallback model."},
    {AssistantProviderKind::OpenAI, "openAI", "OpenAI", provider_constants::kOpenAIBaseURL,
     provider_constants::kOpenAIModel, true, ""},
    {AssistantProviderKind::OpenRouter, "openRouter", "OpenRouter", provider_constants::kOpenRouterBaseURL,
     provider_constants::kOpenRouterModel, true, ""},
    {AssistantProviderKind::Local, "local", "Local model", provider_constants::kLocalBaseURL,
     provider_constants::kLocalModel, false, ""},
}};

constexpr bool provider_rows_in_order() {
  for (std::size_t i = 0; i < kProviderKinds.size(); ++i) {
    if (static_cast<std::size_t>(kProviderKinds[i].kind) != i) return false;
  }
  return true;
}
static_assert(provider_rows_in_order(), "one row per kind, in the enum's order");

constexpr const ProviderKindInfo& provider_kind_info(AssistantProviderKind kind) {
  return kProviderKinds[static_cast<std::size_t>(kind)];
}

// Exactly one of the four raw values, letter case included; none otherwise.
constexpr std::optional<AssistantProviderKind> provider_kind_from_raw(std::string_view raw) {
  for (const ProviderKindInfo& row : kProviderKinds) {
    if (row.raw_value == raw) return row.kind;
  }
  return std::nullopt;
}

}  // namespace tonvel_ui::core
