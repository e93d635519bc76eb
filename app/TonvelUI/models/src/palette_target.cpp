/*
 * Connects the command palette to a document: opening or revealing a source goes through the
 * model's sources. load_palette_symbols asks the compiler for one outline at a time, over every
 * project source path. A shared SymbolLoad carries the paths, the cursor and the collected symbols
 * through the chain of callbacks, and done gets the whole list after the last path.
 * palette_sources copies only the sources that have text.
 */
#include "tonvel_ui/models/palette_target.hpp"

#include <memory>

#include "tonvel_ui/core/space.hpp"
#include "tonvel_ui/models/compiler_port.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/models/source_edits.hpp"

namespace tonvel_ui::models {

DocumentPaletteTarget::DocumentPaletteTarget(DocumentModel& model) : model_(model) {}

void DocumentPaletteTarget::open_source(const std::string& path) {
  model_.sources().set_selected_source(path);
  // The source is selected before the space switches to code, so the code space shows it.
  model_.set_space(core::Space::code);
}

void DocumentPaletteTarget::reveal(const std::string& path, std::int64_t utf8_start, std::int64_t utf8_end) {
  model_.sources().reveal(path, utf8_start, utf8_end);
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
  // Finishes when the cursor reaches the end; with no paths, done is called at once with an empty
  // list.
  if (load->next == load->paths.size()) {
    load->done(std::move(load->symbols));
    return;
  }
  const std::string path = load->paths[load->next++];
  // A path without text is outlined as an empty string.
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
