#pragma once
// The state of one loop of the assistant agent: the message it answers,
// the provider it asks, its cancel flag, and where it stands among the
// calls of the reply being acted on.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "tonvel_ui/core/assistant/tool_round.hpp"
#include "tonvel_ui/models/assistant/assistant_agent.hpp"
#include "tonvel_ui/models/assistant/cancellation.hpp"

namespace tonvel_ui::models {

struct AssistantAgent::Loop {
  std::uint64_t generation = 0;
  std::shared_ptr<AssistantProvider> provider;
  std::shared_ptr<Cancellation> cancellation = std::make_shared<Cancellation>();
  // Rounds of tools run for this message.
  int rounds = 0;
  // The round of the reply being acted on.
  std::optional<core::ToolRound> round;
};

template <typename Answer>
std::function<void(Answer)> AssistantAgent::resume(const LoopRef& loop, std::function<void(Answer)> step) {
  QPointer<AssistantAgent> self(this);
  return [self, loop, step = std::move(step)](Answer answer) {
    if (!self || !self->current(loop)) return;
    step(std::move(answer));
  };
}

}  // namespace tonvel_ui::models
