// The completion cases decided by the word just before the cursor.

#include <fmt/format.h>

#include <array>

#include "services/completer.hpp"
#include "services/completion_tables.hpp"
#include "services/tokens.hpp"
#include "tonvel_semantics/builtins.hpp"

namespace tonvel_compiler::services::detail {
namespace {

using tonvel_semantics::resolve::DefKind;

// Standard modules offered after `import`.
constexpr std::array<std::string_view, 3> kStdModules = {"music", "instruments", "effects"};

}  // namespace

void Completer::member_items() {
  // A dot is on an import line if `import` comes just before it (p2_), or anywhere earlier on the
  // line. The scan stops at the line's first token.
  bool import_line = p2_ == "import";
  for (std::size_t i = n_; !import_line && i-- > 0;) {
    import_line = is_ident(tokens_[i], "import");
    if (first_on_line(tokens_, i)) break;
  }
  if (import_line) {
    // Bare module names are offered, with "std.name" as the detail.
    for (std::string_view m : kStdModules) add(m, "module", fmt::format("std.{}", m));
  } else if (p2_ == "note" && ctx_.block.kind == BlockKind::Graph) {
    for (const Word& w : note_members()) add(w.label, "value", w.detail);
  } else {
    for (const Word& w : value_members()) add(w.label, "value", w.detail);
  }
}

// The buses whose scope holds the cursor, in index order.
void Completer::bus_items() {
  for (const auto& def : indexed_.index.defs) {
    // Only buses whose scope lies in the edited file and whose range [start, end) holds the cursor
    // offset.
    if (def.kind != DefKind::Bus || !def.scope || def.scope->file != 0) continue;
    if (def.scope->start <= offset_ && offset_ < def.scope->end) add(def.name, "bus", def.detail);
  }
}

bool Completer::word_case() {
  // Every word-triggered case needs a word before the cursor on the same
  // statement.
  if (ls_ || !last_) return false;
  // The dot case is tested before every word test, so a dot takes priority over the word before
  // it.
  if (last_->kind == TokenKind::Dot) {
    member_items();
    return true;
  }
  if (p1_ == "import") {
    // After `import`, full names such as "std.music" are inserted.
    for (std::string_view m : kStdModules) add(fmt::format("std.{}", m), "module", "standard library");
    return true;
  }
  if (p1_ == "model") {
    for (const auto& e : registry_.engines) {
      add(e.model, "engine", fmt::format("{} — {}", e.title, e.method));
    }
    return true;
  }
  // Returns true even without an engine, so a general list is not shown in place of presets.
  if (p1_ == "preset") {
    // Presets belong to the model of the enclosing instrument; elsewhere
    // there is nothing to offer.
    if (const auto* engine = model_engine()) {
      for (const auto& p : engine->presets) add(p.name, "preset", p.doc);
    }
    return true;
  }
  // The colon is the last token, the name at n_ - 2 and `instrument` at n_ - 3. Every engine
  // except "patch" is offered, alongside user instruments.
  if (n_ >= 3 && last_->kind == TokenKind::Colon && is_ident(tokens_[n_ - 3], "instrument")) {
    // A track's base after `instrument name:`.
    for (const auto& def : indexed_.index.defs) {
      if (def.kind == DefKind::Instrument) add(def.name, "instrument", def.detail);
    }
    for (const auto& e : registry_.engines) {
      if (e.model != "patch") add(e.model, "engine", fmt::format("{} (engine)", e.title));
    }
    return true;
  }
  if (p1_ == "key") {
    for (std::string_view t : tonics()) add(t, "value", "tonic");
    return true;
  }
  // For `key C `, p2_ is "key" and the last token is a pitch class, so modes are offered.
  if (p2_ == "key" && last_->kind == TokenKind::PitchClass) {
    for (std::string_view m : tonvel_semantics::builtins::mode_names()) add(m, "value", "mode");
    return true;
  }
  if (p1_ == "articulation") {
    for (std::string_view a : articulations()) add(a, "value", "articulation");
    return true;
  }
  if (p1_ == "send") {
    bus_items();
    return true;
  }
  // `output` adds the master bus to the scoped buses. `send` does not.
  if (p1_ == "output") {
    bus_items();
    add("master", "bus", "the master bus");
    return true;
  }
  if (p1_ == "default") {
    add("duration", "keyword", "default note duration of the track");
    add("velocity", "keyword", "default velocity of the track");
    return true;
  }
  if (p1_ == "automate") {
    add("gain", "parameter", "fader level in dB");
    add("pan", "parameter", "pan in [-1, 1]");
    // "instrument." is inserted so that the user continues straight on with a parameter name.
    add("instrument", "parameter", "instrument.<parameter>", "instrument.");
    for (const auto& e : registry_.effects) {
      add(e.kind, "effect", fmt::format("{}.<parameter>", e.kind), fmt::format("{}.", e.kind));
    }
    return true;
  }
  // If p1_ names no registered effect, the call falls through and returns false.
  if (p1_ && ctx_.block.kind == BlockKind::Effects && !ctx_.call) {
    // `reverb ` in an effects block: the effect's presets.
    if (const auto* effect = registry_.effect(*p1_)) {
      for (const auto& p : effect->presets) add(p.name, "preset", p.doc);
      return true;
    }
  }
  return false;
}

}  // namespace tonvel_compiler::services::detail
