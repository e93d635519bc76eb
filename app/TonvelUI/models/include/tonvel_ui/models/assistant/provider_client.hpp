#pragma once
// What both provider clients share: their fields (settings, key, transport)
// and the course of one send(): the key rule, the address formed and
// checked, the request posted, the answer read. Each client brings its wire
// format (core's anthropic_messages or openai_chat) as a ProviderWire.

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_ui/core/json_value.hpp"
#include "tonvel_ui/models/assistant/assistant_provider.hpp"
#include "tonvel_ui/models/assistant/http_transport.hpp"
#include "tonvel_ui/models/assistant/provider_settings.hpp"

namespace tonvel_ui::models {

struct ProviderWire {
  // Appended to the base address.
  std::string_view path;
  // Whether an empty key is refused whatever the kind (else only for the
  // kinds that need a key).
  bool key_always_required;
  std::vector<core::HTTPHeader> (*headers)(core::AssistantProviderKind kind, std::string_view key);
  std::expected<std::string, core::JSONWriteError> (*body)(std::string_view model, std::string_view system,
                                                           const std::vector<core::AssistantTurn>& turns,
                                                           const std::vector<core::AssistantToolSpec>& tools);
  std::expected<core::AssistantReply, core::AssistantError> (*parse)(std::string_view body, std::int64_t status);
};

class ProviderClient : public AssistantProvider {
 public:
  // The request send() posts: the base address (every leading and
  // trailing "/" removed) plus the path, parsed once, strictly, and sent as
  // that very object; the headers; the body. Fails with invalidURL (the
  // base address as configured) when the address does not parse, has no
  // host, carries a user name or password, or is not https while the base
  // address is not on this computer; or with the JSON writer's error.
  [[nodiscard]] std::expected<HTTPRequest, core::ProviderFailure> request(
      const std::string& system, const std::vector<core::AssistantTurn>& turns,
      const std::vector<core::AssistantToolSpec>& tools) const;

  // missingKey first (nothing sent), then the request, the exchange and
  // the answer read by the wire format. A connection that could not be
  // made names the base address (core::unreachable_text).
  void send(const std::string& system, const std::vector<core::AssistantTurn>& turns,
            const std::vector<core::AssistantToolSpec>& tools, std::shared_ptr<Cancellation> cancellation,
            Done done) final;

  const ProviderSettings& settings() const { return settings_; }

 protected:
  // `key` as read from the keychain; may be empty.
  ProviderClient(const ProviderWire& wire, ProviderSettings settings, std::string key,
                 std::unique_ptr<HTTPTransport> transport);

 private:
  const ProviderWire& wire_;
  ProviderSettings settings_;
  std::string key_;
  std::unique_ptr<HTTPTransport> transport_;
};

}  // namespace tonvel_ui::models
