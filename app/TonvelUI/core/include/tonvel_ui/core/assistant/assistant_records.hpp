#pragma once
// The plain records the assistant agent keeps and the assistant workspace
// shows: a message of the visible conversation, a row of the tool journal,
// a proposed replacement of one source file, and the agent's fixed limits.
// Values; none is saved. Each carries a fresh random id when made, so ids
// never repeat within a conversation. Two records are equal when every field
// is, texts compared as Unicode text (canonically equivalent texts are
// equal).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_project/bundle.hpp"
#include "tonvel_project/uuid.hpp"

namespace tonvel_ui::core {

struct AssistantLimits {
  // Rounds of tools per user message; a ninth request is the last.
  static constexpr int kMaxRounds = 8;
  // Characters (grapheme clusters) of a clipped tool result.
  static constexpr std::size_t kMaxToolResultCharacters = 60000;
  // Characters of one file in the project listing given to the model.
  static constexpr std::size_t kMaxFileCharacters = 200000;
  // UTF-8 bytes of a source given to `check` or proposed: the largest source
  // a project package holds.
  static constexpr std::size_t kMaxProposalBytes = tonvel_project::TonvelProjectBundle::kMaxSourceBytes;
};

struct AssistantMessage {
  // Who speaks: the user (the text as sent, trimmed), the model, or the
  // agent itself (a stop, a refusal, the output limit, an error, a stale
  // proposal).
  enum class Role : std::uint8_t { User, Assistant, Notice };

  tonvel_project::Uuid id = tonvel_project::Uuid::random();
  Role role = Role::User;
  std::string text;

  static AssistantMessage make(Role role, std::string text) {
    return {tonvel_project::Uuid::random(), role, std::move(text)};
  }

  bool operator==(const AssistantMessage& other) const;
};

// One row of the journal: a tool run, or the user's decision on a proposal.
struct AssistantAction {
  // The tool names of the two decisions.
  static constexpr std::string_view kAcceptedByUser = "accepted by user";
  static constexpr std::string_view kRejectedByUser = "rejected by user";

  tonvel_project::Uuid id = tonvel_project::Uuid::random();
  std::chrono::system_clock::time_point date;
  // The tool's name as the model called it, or a decision's name.
  std::string tool;
  // For a tool: the start of its input as JSON text; for a decision: the
  // proposal's path.
  std::string input;
  // For a tool: the start of its result; for a decision: the summary.
  std::string result;
  // The tool's error flag; false for a decision.
  bool failed = false;

  bool operator==(const AssistantAction& other) const;
};

// A proposed replacement of the whole text of one source.
struct PatchProposal {
  // Accept and reject act only on a pending proposal; `Rejected` also marks
  // one that was not applied because its file had changed. `Undone` is an
  // accepted one that the user's undo took back; a redo makes it accepted
  // again (follow_undo).
  enum class State : std::uint8_t { Pending, Accepted, Rejected, Undone };

  tonvel_project::Uuid id = tonvel_project::Uuid::random();
  std::string path;
  // The model's one-sentence description, at most 300 characters.
  std::string summary;
  // The file's text when the proposal was made; accepting compares the
  // file with it, so it never changes.
  std::string old_text;
  std::string new_text;
  // The compile errors found when it was made ("CODE line L: message");
  // empty when it compiles.
  std::vector<std::string> errors;
  State state = State::Pending;

  bool operator==(const PatchProposal& other) const;
};

}  // namespace tonvel_ui::core
