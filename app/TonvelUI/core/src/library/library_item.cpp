/*
 * Derives the display and search texts of a LibraryItem from whichever payload it holds. Each
 * accessor visits the payload with a texts_of overload, which builds an ItemTexts row: an id
 * prefixed with the kind, a title, a subtitle joined with middle dots, and a system image name.
 * haystack starts from the title and subtitle and adds kind-specific fields through
 * add_further_parts, one per line, then lower-cases the whole. hash_value mixes in the variant's
 * index before the payload's own hash, so the kind takes part in the hash.
 */
#include "tonvel_ui/core/library/library_item.hpp"

#include <string_view>

#include "tonvel_bridge/record_hash.hpp"
#include "tonvel_ui/core/text_case.hpp"

namespace tonvel_ui::core {
namespace {

using tonvel_bridge::EffectDescription;
using tonvel_bridge::EngineDescription;
using tonvel_bridge::PatchNodeDescription;

// A space, a middle dot and a space.
constexpr std::string_view kDot = " \u00b7 ";

std::string presets_text(std::size_t count) { return std::to_string(count) + " presets"; }

// One row per case: id prefix, title, subtitle, image and the searchable
// parts after title and subtitle.
struct ItemTexts {
  std::string id;
  std::string title;
  std::string subtitle;
  // Only string literals are assigned here, so the view outlives the row.
  std::string_view image;
};

ItemTexts texts_of(const StdInstrument& v) {
  std::string subtitle = v.model;
  // Model "piano" with preset "grand" gives the subtitle "piano · grand". Without a preset, the
  // subtitle is the model alone.
  if (v.preset) subtitle.append(kDot).append(*v.preset);
  return {"instrument:" + v.name, v.name, std::move(subtitle), "pianokeys"};
}
ItemTexts texts_of(const EngineDescription& v) {
  // An engine with model "piano", family "keys" and four presets gives "piano · keys · 4 presets"
  // under its own title.
  return {"engine:" + v.model, v.title,
          v.model + std::string(kDot) + v.family + std::string(kDot) + presets_text(v.presets.size()),
          "gearshape.2"};
}
ItemTexts texts_of(const EffectDescription& v) {
  return {"effect:" + v.kind, v.title,
          v.kind + std::string(kDot) + v.category + std::string(kDot) + presets_text(v.presets.size()),
          "dial.medium"};
}
ItemTexts texts_of(const PatchNodeDescription& v) {
  return {"node:" + v.kind, v.title, v.kind + std::string(kDot) + v.category,
          "point.3.filled.connected.trianglepath.dotted"};
}
ItemTexts texts_of(const LibraryExample& v) { return {"example:" + v.name, v.name, v.summary, "doc.text"}; }
// Snippets are identified by title, so two snippets with the same title share one id.
ItemTexts texts_of(const LibrarySnippet& v) { return {"snippet:" + v.title, v.title, v.summary, "curlybraces"}; }

ItemTexts texts_of(const LibraryItem& item) {
  return std::visit([](const auto& payload) { return texts_of(payload); }, item.payload);
}

void add_part(std::string& out, std::string_view part) {
  // The newline keeps the last word of one part from running into the first word of the next.
  out.push_back('\n');
  out.append(part);
}

void add_further_parts(std::string& out, const StdInstrument& v) { add_part(out, v.group); }
void add_further_parts(std::string& out, const EngineDescription& v) {
  add_part(out, v.doc);
  add_part(out, v.method);
  // Parameter, preset and articulation names are searchable but are not shown in the title or
  // subtitle.
  for (const auto& param : v.params) add_part(out, param.name);
  for (const auto& preset : v.presets) add_part(out, preset.name);
  for (const auto& articulation : v.articulations) add_part(out, articulation);
}
void add_further_parts(std::string& out, const EffectDescription& v) {
  add_part(out, v.doc);
  for (const auto& param : v.params) add_part(out, param.name);
  for (const auto& preset : v.presets) add_part(out, preset.name);
}
void add_further_parts(std::string& out, const PatchNodeDescription& v) {
  add_part(out, v.doc);
  for (const auto& port : v.ports) add_part(out, port.name);
}
// An example's full source is searchable, so words in its code match as well as its name and
// summary.
void add_further_parts(std::string& out, const LibraryExample& v) { add_part(out, v.source); }
void add_further_parts(std::string& out, const LibrarySnippet& v) {
  add_part(out, v.code);
  add_part(out, v.scope);
}

}  // namespace

// Each accessor builds the whole row and keeps one field of it.
std::string LibraryItem::id() const { return texts_of(*this).id; }
std::string LibraryItem::title() const { return texts_of(*this).title; }
std::string LibraryItem::subtitle() const { return texts_of(*this).subtitle; }
std::string LibraryItem::system_image() const { return std::string(texts_of(*this).image); }

std::string LibraryItem::haystack() const {
  ItemTexts texts = texts_of(*this);
  std::string out = std::move(texts.title);
  add_part(out, texts.subtitle);
  std::visit([&](const auto& payload) { add_further_parts(out, payload); }, payload);
  // The whole text is lower-cased, so a query must be lower-case as well to match.
  return lower_case(out);
}

std::size_t hash_value(const LibraryItem& item) {
  std::size_t seed = 0;
  // The variant index goes in first, so the kind of payload affects the result along with its
  // contents.
  tonvel_bridge::hash_mix(seed, item.payload.index());
  std::visit([&](const auto& payload) { tonvel_bridge::hash_mix(seed, hash_value(payload)); }, item.payload);
  return seed;
}

}  // namespace tonvel_ui::core
