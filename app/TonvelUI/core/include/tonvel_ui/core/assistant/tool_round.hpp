#pragma once
// One round of tools: the calls of one reply, run in order, and their
// outcomes, which go back to the model in the next request. A reply comes
// from a server we do not control, and every outcome of a round is sent
// again with every later request, so a round is bounded twice:
//
// - at most kMaxCallsPerReply calls of a reply run. The next one is
//   answered with a refusal that names it and the calls after it, which
//   are dropped: they are neither run nor kept in the transcript
//   (calls_kept);
// - the results of a round hold at most kMaxRoundResultBytes. A result
//   that would pass the bound is refused, and so is every later call of the
//   round, without running.
//
// A refusal is a failed outcome whose text says why; the user reads one
// notice for the round.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tonvel_ui/core/assistant/conversation.hpp"
#include "tonvel_ui/core/assistant/tool_results.hpp"

namespace tonvel_ui::core {

// Far more than a model asks for in one reply when it works on one project.
inline constexpr std::size_t kMaxCallsPerReply = 32;
// Eight full results of read_project or list_instruments (60000 characters
// each, mostly ASCII): the next request stays well under a megabyte more.
inline constexpr std::size_t kMaxRoundResultBytes = 512 * 1024;

// The calls of a reply that the transcript keeps and the round answers:
// the first kMaxCallsPerReply, and one more to carry the refusal of the
// rest when the reply asked for more.
std::span<const ToolCall> calls_kept(const std::vector<ToolCall>& calls);

class ToolRound {
 public:
  // `calls` as the reply asked for them, all of them; the round keeps
  // those calls_kept names.
  explicit ToolRound(std::vector<ToolCall> calls);

  bool done() const { return next_ == calls_.size(); }
  // The call to act on next (not done()).
  const ToolCall& next() const { return calls_[next_]; }
  // The outcome of the next call when the round's bounds refuse it without
  // running; none when it may run.
  std::optional<ToolResult> refusal() const;
  // Answers the next call with its refusal() (there is one) and moves on.
  // Returns what was recorded.
  const ToolOutcome& refuse();
  // Records the result of the next call, which ran, and moves on: the
  // result as it stands, or a refusal when it would take the round's
  // results past their bound. Returns what was recorded.
  const ToolOutcome& record(ToolResult result);
  // The outcomes in call order (once done()).
  std::vector<ToolOutcome> take_outcomes() { return std::move(outcomes_); }

  // The notice for the user when the round refused calls; none when every
  // call ran and was kept.
  std::optional<std::string> notice() const;

 private:
  const ToolOutcome& push(ToolResult result);

  std::vector<ToolCall> calls_;
  // How many calls the reply asked for.
  std::size_t asked_;
  std::size_t next_ = 0;
  std::size_t result_bytes_ = 0;
  // Calls refused because the round's results were full.
  std::size_t refused_for_size_ = 0;
  std::vector<ToolOutcome> outcomes_;
};

}  // namespace tonvel_ui::core
