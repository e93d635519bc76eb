#include "tonvel_ui/models/palette_target.hpp"

#include <memory>

#include "tonvel_ui/core/space.hpp"
#include "tonvel_ui/models/compiler_port.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_ui/models/studio_edits.hpp"
#include "tonvel_ui/models/transport.hpp"

namespace tonvel_ui::models {

DocumentPaletteTarget::DocumentPaletteTarget(DocumentModel& model, std::function<void()> show_render)
    : model_(model), show_render_(std::move(show_render)) {}

bool DocumentPaletteTarget::is_playing() const { return model_.transport().is_playing(); }
bool DocumentPaletteTarget::live_reload() const { return model_.compile_cycle().live_reload(); }
bool DocumentPaletteTarget::loop_enabled() const { return model_.project().studio().loop_enabled; }
bool DocumentPaletteTarget::metronome() const { return model_.project().studio().metronome; }
std::string DocumentPaletteTarget::space() const { return std::string(core::row(model_.space()).raw); }

void DocumentPaletteTarget::compile(bool load) { model_.compile_cycle().compile(load); }
void DocumentPaletteTarget::play() { model_.transport().play(); }
void DocumentPaletteTarget::pause() { model_.transport().pause(); }
void DocumentPaletteTarget::stop() { model_.transport().stop(); }
void DocumentPaletteTarget::seek(double seconds) { model_.transport().seek(seconds); }
void DocumentPaletteTarget::format_selected_source() { model_.sources().format_selected_source(); }
void DocumentPaletteTarget::jump_to_definition() { model_.sources().jump_to_definition(); }
void DocumentPaletteTarget::show_render() {
  if (show_render_) show_render_();
}
void DocumentPaletteTarget::set_loop(bool enabled) { model_.studio_edits().set_loop(enabled, std::nullopt, std::nullopt); }
void DocumentPaletteTarget::set_metronome(bool on) { model_.studio_edits().set_metronome(on); }
void DocumentPaletteTarget::set_live_reload(bool on) { model_.compile_cycle().set_live_reload(on); }
void DocumentPaletteTarget::remove_all_note_overrides() { model_.studio_edits().remove_note_overrides(std::nullopt); }
void DocumentPaletteTarget::set_space(const std::string& raw) {
  if (auto space = core::space_from_raw(raw)) model_.set_space(*space);
}
void DocumentPaletteTarget::set_selected_source(const std::string& path) { model_.sources().set_selected_source(path); }
void DocumentPaletteTarget::reveal(const std::string& path, std::int64_t utf8_start, std::int64_t utf8_end) {
  model_.sources().reveal(path, utf8_start, utf8_end);
}

std::vector<core::PaletteWorkspace> palette_workspaces() {
  std::vector<core::PaletteWorkspace> out;
  for (const core::SpaceRow& row : core::kSpaces) {
    out.push_back({std::string(row.raw), std::string(row.title), std::string(row.symbol)});
  }
  return out;
}

namespace {

struct SymbolLoad {
  DocumentModel& model;
  std::vector<std::string> paths;
  std::size_t next = 0;
  std::vector<core::PaletteSymbol> symbols;
  std::function<void(std::vector<core::PaletteSymbol>)> done;
};

void outline_next(const std::shared_ptr<SymbolLoad>& load) {
  if (load->next == load->paths.size()) {
    load->done(std::move(load->symbols));
    return;
  }
  const std::string path = load->paths[load->next++];
  const std::string* text = load->model.project().bundle().source(path);
  load->model.compiler().symbols(text ? *text : std::string(),
                                 [load, path](std::vector<tonvel_bridge::DocumentSymbol> outline) {
                                   for (auto& entry : core::flatten_symbols(path, outline)) {
                                     load->symbols.push_back(std::move(entry));
                                   }
                                   outline_next(load);
                                 });
}

}  // namespace

void load_palette_symbols(DocumentModel& model, std::function<void(std::vector<core::PaletteSymbol>)> done) {
  auto load = std::make_shared<SymbolLoad>(SymbolLoad{model, model.project().source_paths(), 0, {}, std::move(done)});
  outline_next(load);
}

core::ProjectTexts palette_sources(const DocumentModel& model) {
  core::ProjectTexts texts;
  for (const auto& [path, text] : model.project().bundle().sources) {
    if (text) texts.emplace(path, *text);
  }
  return texts;
}

}  // namespace tonvel_ui::models
