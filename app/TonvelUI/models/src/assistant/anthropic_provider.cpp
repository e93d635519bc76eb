/*
 * Builds the Anthropic Messages provider by giving the shared ProviderClient a wire description:
 * the messages path, a flag, headers built from the key alone (the provider kind is ignored), and
 * core's body and parse functions.
 */
#include "tonvel_ui/models/assistant/anthropic_provider.hpp"

#include "tonvel_ui/core/assistant/anthropic_messages.hpp"
#include "tonvel_ui/core/assistant/provider_constants.hpp"

namespace tonvel_ui::models {
namespace {

const ProviderWire kMessagesWire{
    core::provider_constants::kMessagesPath,
    true,
    [](core::AssistantProviderKind, std::string_view key) { return core::anthropic_messages::headers(key); },
    &core::anthropic_messages::body,
    &core::anthropic_messages::parse,
};

}  // namespace

AnthropicProvider::AnthropicProvider(ProviderSettings settings, std::string key,
                                     std::unique_ptr<HTTPTransport> transport)
    : ProviderClient(kMessagesWire, std::move(settings), std::move(key), std::move(transport)) {}

}  // namespace tonvel_ui::models
