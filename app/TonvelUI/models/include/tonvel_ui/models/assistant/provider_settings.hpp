#pragma once
// What a provider client is configured with: the kind, the base address of
// its interface as entered, and the model named in every request. Decides
// whether the address names this computer, which lifts the HTTPS rule.

#include <QString>
#include <optional>
#include <string>
#include <string_view>

#include "tonvel_ui/core/assistant/provider_kind.hpp"

namespace tonvel_ui::models {

struct ProviderSettings {
  core::AssistantProviderKind kind = core::AssistantProviderKind::Anthropic;
  std::string base_url;
  std::string model;

  // An absent address or model takes the kind's default; a given empty
  // text stays empty.
  explicit ProviderSettings(core::AssistantProviderKind kind, std::optional<std::string> base_url = std::nullopt,
                            std::optional<std::string> model = std::nullopt);

  // The host of the address (strictly parsed, lower-cased), or the whole
  // address when it does not parse or has no host. The consent to send to
  // a provider is remembered under it.
  std::string host() const;
  // Whether the address parses, carries no user name or password, and
  // names this computer: localhost, 127.0.0.1, ::1 or [::1], any port.
  // Named as in the assistant's design ("this Mac"); here: this computer.
  bool is_on_this_mac() const;

  // The JSON form: {"baseURL":…,"kind":<raw value>,"model":…}; reading
  // needs all three as strings and a known kind.
  std::string json() const;
  static std::optional<ProviderSettings> from_json(std::string_view text);

  bool operator==(const ProviderSettings&) const = default;
};

// Whether a host (any letter case) names this computer.
bool is_loopback_host(const QString& host);

}  // namespace tonvel_ui::models
