#pragma once
// The command palette's entries acting on a window's document model: each
// entry's action is one call on the model's parts. Showing the render sheet
// belongs to the window, which passes it in.

#include <functional>
#include <string>
#include <vector>

#include "tonvel_ui/core/palette.hpp"
#include "tonvel_ui/core/palette_search.hpp"

namespace tonvel_ui::models {

class DocumentModel;

class DocumentPaletteTarget final : public core::PaletteTarget {
 public:
  DocumentPaletteTarget(DocumentModel& model, std::function<void()> show_render);

  bool is_playing() const override;
  bool live_reload() const override;
  bool loop_enabled() const override;
  bool metronome() const override;
  std::string space() const override;
  void compile(bool load) override;
  void play() override;
  void pause() override;
  void stop() override;
  void seek(double seconds) override;
  void format_selected_source() override;
  void jump_to_definition() override;
  void show_render() override;
  void set_loop(bool enabled) override;
  void set_metronome(bool on) override;
  void set_live_reload(bool on) override;
  void remove_all_note_overrides() override;
  void set_space(const std::string& raw) override;
  void set_selected_source(const std::string& path) override;
  void reveal(const std::string& path, std::int64_t utf8_start, std::int64_t utf8_end) override;

 private:
  DocumentModel& model_;
  std::function<void()> show_render_;
};

// The nine workspaces as the palette lists them, in their one order.
std::vector<core::PaletteWorkspace> palette_workspaces();
// Outlines every source of the model in `source_paths()` order, one request
// to the window's compiler session after another, and calls `done` once
// with all the symbols flattened (each before its children): the open mode's
// symbol entries arrive together. A source gone meanwhile is outlined as
// the empty text. `done` runs on the main thread; the caller guards what it
// touches (the palette may have closed).
void load_palette_symbols(DocumentModel& model, std::function<void(std::vector<core::PaletteSymbol>)> done);

// The model's sources as the project search reads them (viewed, not copied;
// valid until the sources change).
core::ProjectTexts palette_sources(const DocumentModel& model);

}  // namespace tonvel_ui::models
