#pragma once
// A language-model client as the agent and the composer hold it: one
// request per send(), carrying the system prompt, the whole transcript and
// the tools offered, answered with the complete reply or a failure.

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tonvel_ui/core/assistant/conversation.hpp"
#include "tonvel_ui/core/assistant/provider_failure.hpp"

namespace tonvel_ui::models {

class Cancellation;

class AssistantProvider {
 public:
  using Answer = std::expected<core::AssistantReply, core::ProviderFailure>;
  using Done = std::function<void(Answer)>;

  virtual ~AssistantProvider() = default;

  // Exactly one HTTP exchange (none when the key or the address is refused
  // first), never retried; no state is kept between calls. An empty `tools`
  // offers none. `done` runs exactly once, on the main thread, never inside
  // send(); cancelling aborts the exchange in flight. The provider may be
  // dropped while a request is in flight: the request still answers.
  virtual void send(const std::string& system, const std::vector<core::AssistantTurn>& turns,
                    const std::vector<core::AssistantToolSpec>& tools, std::shared_ptr<Cancellation> cancellation,
                    Done done) = 0;
};

}  // namespace tonvel_ui::models
