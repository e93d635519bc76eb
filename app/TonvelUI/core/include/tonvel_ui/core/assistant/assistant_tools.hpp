#pragma once
// Everything the assistant agent tells the language model about what it may
// do: the six tools with their descriptions and input schemas, the system
// prompt, the check of a call's input against its tool's schema, and the
// clipping of long results. The texts are the program's interface with the
// model and are sent as they are.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_ui/core/assistant/conversation.hpp"
#include "tonvel_ui/core/json_value.hpp"

namespace tonvel_ui::core {

// The tools, in the order they are offered.
enum class AssistantTool : std::uint8_t {
  ReadProject,
  ListInstruments,
  Check,
  ProposePatch,
  RenderPreview,
  InspectSpectrum
};

struct AssistantTools {
  // The fixed part of the agent's system prompt: eight lines, no line feed
  // at the end.
  static constexpr std::string_view kSystemPrompt =
      "You are the assistant inside ZUPH Tonvel, a desktop studio where music is written as code in the "
      "Tonvel language and compiled to audio. You help with one project: explain compiler diagnostics, "
      "propose compositions and instruments, analyse measurements, and suggest changes.\n"
      "\n"
      "How you work here:\n"
      "- Tonvel is its own language, described in full after these instructions (specification, grammar, "
      "standard library, parameter reference). Use that description rather than your memory of other "
      "languages; call read_project to see this project's code, and check to compile anything you write "
      "before showing or proposing it. If check reports errors, fix them and check again.\n"
      "- You cannot edit files. To change the project, call propose_patch with the complete new text of a "
      "file; the user sees a diff and decides. Say plainly that a proposal is waiting for their decision.\n"
      "- Measurements come only from render_preview and inspect_spectrum. Never state a level, loudness, "
      "frequency or duration you did not get from a tool or from the user.\n"
      "- You have no access to the file system, the network or a shell, and you cannot play sound. If "
      "asked for something outside these tools, say so.\n"
      "- Be concise and concrete. Quote diagnostic codes and line numbers when you discuss an error.";

  // Between the fixed part and the description of the language.
  static constexpr std::string_view kKnowledgeJoin =
      "\n\nThe description of the language follows. Still compile what you write with `check`.\n\n";

  // The system prompt an agent sends: the fixed part alone without a
  // description of the language, else the fixed part, the join and the
  // description.
  static std::string agent_system_prompt(std::string_view knowledge);

  // The catalogue, built once (safe from any thread).
  static const std::vector<AssistantToolSpec>& specs();

  // The tool of a name, exactly as the catalogue spells it.
  static std::optional<AssistantTool> tool_named(std::string_view name);

  // A tool's input schema: {"type": "object", "properties": properties,
  // "required": required, "additionalProperties": false}.
  static JSONValue::Object object(JSONValue::Object properties, const std::vector<std::string>& required);

  // None when the call may run; otherwise the first problem found, checked
  // in this order: an unknown tool; a call refused as it was read (its
  // `refusal`); an input that is not an object; a member the schema does
  // not name (the first in byte order); a required member absent or null
  // (in the schema's order); a member of the wrong kind (null always
  // passes; booleans, arrays and objects never). A name repeated in the
  // text is cut to 100 characters and "…".
  static std::optional<std::string> validate(const ToolCall& call);

  // The note that ends a clipped result.
  static constexpr std::string_view kClipNote = "\n[the result was cut at 60000 characters; ask for less at a time]";

  // The text unchanged when it has at most 60000 characters (grapheme
  // clusters), else its first 60000 followed by the clip note.
  static std::string clip(std::string_view text);
};

}  // namespace tonvel_ui::core
