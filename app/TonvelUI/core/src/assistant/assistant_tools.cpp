#include "tonvel_ui/core/assistant/assistant_tools.hpp"

#include <span>

#include "tonvel_ui/core/assistant/assistant_records.hpp"
#include "tonvel_ui/core/assistant/provider_answer.hpp"
#include "tonvel_ui/core/unicode_text.hpp"

namespace tonvel_ui::core {
namespace {

struct ToolProperty {
  std::string_view name;
  // "string" or "number".
  std::string_view type;
  std::string_view description;
  bool required;
};

struct ToolRow {
  AssistantTool tool;
  std::string_view name;
  std::string_view description;
  // In the order their required names are listed.
  std::span<const ToolProperty> properties;
};

constexpr ToolProperty kQueryProperty[] = {
    {"query", "string", "Optional case-insensitive filter on names, e.g. \"string\" or \"reverb\".", false},
};
constexpr ToolProperty kSourceProperty[] = {
    {"source", "string", "Complete Tonvel source of the main file to check.", true},
};
constexpr ToolProperty kPatchProperties[] = {
    {"path", "string", "Path of an existing source of the project, as returned by read_project.", true},
    {"new_text", "string", "The complete new text of the file.", true},
    {"summary", "string", "One sentence describing the change.", true},
};
constexpr ToolProperty kSpectrumProperties[] = {
    {"track", "string", "Track name; omit for the master.", false},
    {"at_seconds", "number", "Time in seconds at the centre of the analysed window.", true},
};

// One row per tool, in the enum's order.
constexpr ToolRow kToolRows[] = {
    {AssistantTool::ReadProject,
     "read_project",
     "Returns every Tonvel source file of the open project with its path. Call this before proposing changes.",
     {}},
    {AssistantTool::ListInstruments, "list_instruments",
     "Lists the instrument engines (models) with their parameters and presets, the effects, and the names of "
     "the standard-library instruments usable after `instrument name:`.",
     kQueryProperty},
    {AssistantTool::Check, "check",
     "Compiles Tonvel source and returns the compiler's diagnostics (code, severity, line, column, message, "
     "suggestion) and, when it compiles, the number of tracks and notes and the duration. Use it to verify any "
     "code before proposing it. Nothing is saved.",
     kSourceProperty},
    {AssistantTool::ProposePatch, "propose_patch",
     "Proposes replacing the full text of one source file. The change is shown to the user as a diff and is "
     "applied only if the user accepts it. Check the new text with `check` first.",
     kPatchProperties},
    {AssistantTool::RenderPreview,
     "render_preview",
     "Renders the project's current composition offline and returns measured facts: duration, sample peak and "
     "true peak in dBFS, integrated loudness in LUFS, and the render speed. No audio is returned or sent "
     "anywhere.",
     {}},
    {AssistantTool::InspectSpectrum, "inspect_spectrum",
     "Measures the rendered audio of one track (or the master) around a time: fundamental frequency, "
     "harmonics, THD, noise, peak and RMS. Requires the composition to be compiled in the app.",
     kSpectrumProperties},
};

constexpr bool tool_rows_in_order() {
  for (std::size_t i = 0; i < std::size(kToolRows); ++i) {
    if (static_cast<std::size_t>(kToolRows[i].tool) != i) return false;
  }
  return std::size(kToolRows) == static_cast<std::size_t>(AssistantTool::InspectSpectrum) + 1;
}
static_assert(tool_rows_in_order(), "one row per tool, in the enum's order");

AssistantToolSpec spec_of(const ToolRow& row) {
  JSONValue::Object properties;
  std::vector<std::string> required;
  for (const ToolProperty& p : row.properties) {
    properties.emplace(p.name, JSONValue::Object{{"type", p.type}, {"description", p.description}});
    if (p.required) required.emplace_back(p.name);
  }
  return {std::string(row.name), std::string(row.description), AssistantTools::object(std::move(properties), required)};
}

// The declared type of a member, from its property schema; none when the
// schema declares none.
std::optional<std::string> declared_type(const JSONValue* properties, const std::string& name) {
  const JSONValue* schema = properties != nullptr ? properties->member(name) : nullptr;
  const JSONValue* type = schema != nullptr && schema->object() != nullptr ? schema->member("type") : nullptr;
  return type != nullptr ? type->string_value() : std::nullopt;
}

bool has_kind(const JSONValue& value, const std::optional<std::string>& type) {
  if (value.is_null()) return true;
  if (value.string_value()) return type == "string";
  if (value.number_value()) return type == "number";
  return false;
}

}  // namespace

std::string AssistantTools::agent_system_prompt(std::string_view knowledge) {
  std::string prompt(kSystemPrompt);
  if (knowledge.empty()) return prompt;
  return prompt.append(kKnowledgeJoin).append(knowledge);
}

const std::vector<AssistantToolSpec>& AssistantTools::specs() {
  static const std::vector<AssistantToolSpec> catalogue = [] {
    std::vector<AssistantToolSpec> out;
    for (const ToolRow& row : kToolRows) out.push_back(spec_of(row));
    return out;
  }();
  return catalogue;
}

std::optional<AssistantTool> AssistantTools::tool_named(std::string_view name) {
  for (const ToolRow& row : kToolRows) {
    if (row.name == name) return row.tool;
  }
  return std::nullopt;
}

JSONValue::Object AssistantTools::object(JSONValue::Object properties, const std::vector<std::string>& required) {
  JSONValue::Array names(required.begin(), required.end());
  return {{"type", "object"},
          {"properties", std::move(properties)},
          {"required", std::move(names)},
          {"additionalProperties", false}};
}

std::optional<std::string> AssistantTools::validate(const ToolCall& call) {
  // Names the model chose are repeated shortened: a name may be megabytes.
  const std::optional<AssistantTool> tool = tool_named(call.name);
  if (!tool) return "unknown tool '" + shortened(call.name, kMaxEchoedNameCharacters) + "'";
  if (call.refusal) return *call.refusal;
  const JSONValue::Object* input = call.input.object();
  if (input == nullptr) return std::string("the input must be a JSON object");
  const JSONValue::Object& schema = specs()[static_cast<std::size_t>(*tool)].schema;
  const JSONValue* properties = &schema.at("properties");
  // The input is a map, so members come in byte order.
  for (const auto& [name, value] : *input) {
    if (properties->member(name) == nullptr) {
      return "unexpected property '" + shortened(name, kMaxEchoedNameCharacters) + "'";
    }
  }
  if (const JSONValue::Array* required = schema.at("required").array()) {
    for (const JSONValue& entry : *required) {
      const std::optional<std::string> name = entry.string_value();
      if (!name) continue;
      const auto found = input->find(*name);
      if (found == input->end() || found->second.is_null()) return "missing required property '" + *name + "'";
    }
  }
  for (const auto& [name, value] : *input) {
    const std::optional<std::string> type = declared_type(properties, name);
    if (!has_kind(value, type)) return "property '" + name + "' must be a " + type.value_or("value");
  }
  return std::nullopt;
}

static_assert(AssistantLimits::kMaxToolResultCharacters == 60000, "the clip note names the limit");

std::string AssistantTools::clip(std::string_view text) {
  const std::size_t kept = character_prefix_size(text, AssistantLimits::kMaxToolResultCharacters);
  if (kept == text.size()) return std::string(text);
  std::string clipped(text.substr(0, kept));
  return clipped.append(kClipNote);
}

}  // namespace tonvel_ui::core
