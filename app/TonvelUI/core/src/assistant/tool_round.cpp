/*
 * Keeps the books for one round of tool calls from a single model reply. The constructor keeps at
 * most one call beyond kMaxCallsPerReply. push pairs each outcome with the next kept call in
 * order, whether it comes through record (a real result) or refuse (a refusal text). The extra
 * kept call carries the refusal that covers every dropped call. Once the round's results would
 * pass the byte bound, later calls are refused, and notice sums up both limits for the user.
 */
#include "tonvel_ui/core/assistant/tool_round.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace tonvel_ui::core {
namespace {

// The refusal and notice texts spell out 32 and 512 KiB, so this assert breaks the build if either
// bound changes without them.
static_assert(kMaxCallsPerReply == 32 && kMaxRoundResultBytes == 512 * 1024, "the texts name both bounds");

// What the model reads for a call it asked for beyond the bound, standing
// for `after` more calls that are dropped.
std::string too_many_calls_refusal(std::size_t after) {
  std::string text = "refused: one reply may call at most 32 tools; ";
  text += after == 0 ? std::string("this call was not run")
                     : fmt::format("this call and the {} after it were not run", after);
  return text + ". Ask for what is still needed in your next reply.";
}

constexpr std::string_view kResultTooLarge =
    "refused: this result would take the results of this round of tools past 512 KiB; ask for less at a time";
constexpr std::string_view kRoundFull =
    "not run: the results of this round of tools reached 512 KiB; ask for less at a time";

}  // namespace

// Keeps one call past the bound so its outcome can refuse it and count the rest. With 40 calls, 33
// are kept, and the refusal says "this call and the 7 after it" (40 - 32 - 1).
std::span<const ToolCall> calls_kept(const std::vector<ToolCall>& calls) {
  return std::span<const ToolCall>(calls).first(std::min(calls.size(), kMaxCallsPerReply + 1));
}

ToolRound::ToolRound(std::vector<ToolCall> calls) : asked_(calls.size()) {
  calls.erase(calls.begin() + static_cast<std::ptrdiff_t>(calls_kept(calls).size()), calls.end());
  calls_ = std::move(calls);
  outcomes_.reserve(calls_.size());
}

// next_ == kMaxCallsPerReply means the call at hand is the first one past the bound. Otherwise an
// earlier size refusal means the round is full, and none means the call may run.
std::optional<ToolResult> ToolRound::refusal() const {
  if (next_ == kMaxCallsPerReply) return ToolResult{too_many_calls_refusal(asked_ - kMaxCallsPerReply - 1), true};
  if (refused_for_size_ > 0) return ToolResult{std::string(kRoundFull), true};
  return std::nullopt;
}

// Must only be called when refusal() returns a value. Only size refusals are counted; the
// over-count refusal is not.
const ToolOutcome& ToolRound::refuse() {
  const bool full = next_ != kMaxCallsPerReply;
  std::optional<ToolResult> refused = refusal();
  if (full) ++refused_for_size_;
  return push(std::move(*refused));
}

const ToolOutcome& ToolRound::record(ToolResult result) {
  // A result that would pass the bound is replaced, not cut, and its bytes are not added. Each
  // later call then sees the round as full through refusal.
  if (result_bytes_ + result.content.size() > kMaxRoundResultBytes) {
    ++refused_for_size_;
    return push({std::string(kResultTooLarge), true});
  }
  result_bytes_ += result.content.size();
  return push(std::move(result));
}

// next_ indexes calls_, so this may run at most once for each kept call.
const ToolOutcome& ToolRound::push(ToolResult result) {
  outcomes_.push_back({calls_[next_].id, std::move(result.content), result.failed});
  ++next_;
  return outcomes_.back();
}

// With 40 calls asked and 2 refused for size, the notice holds both sentences separated by a
// space; none when neither limit was hit.
std::optional<std::string> ToolRound::notice() const {
  std::string text;
  if (asked_ > kMaxCallsPerReply) {
    text = fmt::format("The model asked for {} tool calls in one reply; only the first 32 were run.", asked_);
  }
  if (refused_for_size_ > 0) {
    if (!text.empty()) text += ' ';
    text += fmt::format("The results of this round of tools reached 512 KiB; {} call(s) after that were refused.",
                        refused_for_size_);
  }
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace tonvel_ui::core
