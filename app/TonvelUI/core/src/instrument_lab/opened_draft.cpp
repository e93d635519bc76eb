/*
 * Turns a saved program's JSON into an InstrumentDraft for the lab. draft_from_program walks to
 * the first track's instrument and looks its model up in the registry. If any step is missing it
 * fails with the unreadable-program text, while a JSON syntax error passes the parser's own
 * message through. Each entry of the instrument's params goes through take_param into the draft's
 * choices, lists or values, chosen by the engine's unit for that key. For the patch model, the
 * patch graph is parsed again from the same text and rendered back to source.
 */
#include "tonvel_ui/core/instrument_lab/opened_draft.hpp"

#include <vector>

#include "program_json.hpp"
#include "tonvel_ui/core/instrument_lab/instrument_lab_texts.hpp"
#include "tonvel_ui/core/instrument_lab/patch_graph.hpp"

namespace tonvel_ui::core {

namespace {

using tonvel_base::JsonKind;
using tonvel_base::JsonValue;

// A list of numbers only (booleans are not numbers).
std::optional<std::vector<double>> number_list(JsonValue v) {
  if (v.kind() != JsonKind::Array) return std::nullopt;
  std::vector<double> list;
  for (JsonValue item : v.children()) {
    const auto n = program_json::number(item);
    // One non-number item rejects the whole list rather than keeping the other items.
    if (!n) return std::nullopt;
    list.push_back(*n);
  }
  return list;
}

// One entry of the instrument's "params" into the draft, or nothing.
void take_param(InstrumentDraft& draft, const LabEngine& engine, std::string_view key, JsonValue x) {
  if (key == "preset" && x.kind() == JsonKind::String) {
    draft.preset = std::string(x.text());
    return;
  }
  // Keys the engine does not define are dropped, apart from "preset" handled above.
  const LabParam* param = engine_param(engine, key);
  if (!param) return;
  const std::string name(key);
  if (param->unit == "choice" && x.kind() == JsonKind::String) {
    draft.choices[name] = std::string(x.text());
    return;
  }
  if (param->unit == "hertz_list" || param->unit == "scalar_list") {
    if (auto list = number_list(x)) {
      draft.lists[name] = std::move(*list);
      return;
    }
  }
  // A list value that was not all numbers falls through to here. A choice whose value is not text
  // is dropped.
  if (param->unit != "choice") {
    if (const auto n = program_json::number(x)) draft.values[name] = *n;
  }
}

}  // namespace

std::expected<InstrumentDraft, std::string> draft_from_program(std::string_view program_json, std::string name,
                                                               const LabRegistry& registry) {
  const auto doc = tonvel_base::JsonDocument::parse(program_json);
  if (!doc) return std::unexpected(doc.error());
  const auto unreadable = std::unexpected(std::string(lab_text::kUnreadableProgram));
  const auto track = program_json::first_track(doc->root());
  if (!track) return unreadable;
  const auto instrument = program_json::object_member(*track, "instrument");
  if (!instrument) return unreadable;
  const auto model = program_json::member(*instrument, "model");
  if (!model || model->kind() != JsonKind::String) return unreadable;
  const LabEngine* engine = registry.engine(model->text());
  if (!engine) return unreadable;

  InstrumentDraft draft;
  draft.name = std::move(name);
  draft.model = engine->model;
  if (const auto params = program_json::object_member(*instrument, "params")) {
    for (JsonValue entry : params->children()) take_param(draft, *engine, entry.key(), entry);
  }
  if (draft.model == kPatchModel) {
    // A patch that fails to parse leaves draft.graph unset; it does not fail the draft.
    if (const auto graph = PatchGraph::parse(program_json)) draft.graph = graph->source(registry);
  }
  return draft;
}

}  // namespace tonvel_ui::core
