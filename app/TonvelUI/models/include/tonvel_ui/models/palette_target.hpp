#pragma once
// The command palette's open and search entries acting on a window's
// document model, and what those modes list: the sources' outlines and
// texts. The commands mode runs the rows of the command table through the
// window's runner instead.

#include <functional>
#include <string>
#include <vector>

#include "tonvel_ui/core/palette.hpp"
#include "tonvel_ui/core/palette_search.hpp"

namespace tonvel_ui::models {

class DocumentModel;

class DocumentPaletteTarget final : public core::PaletteTarget {
 public:
  explicit DocumentPaletteTarget(DocumentModel& model);

  void open_source(const std::string& path) override;
  void reveal(const std::string& path, std::int64_t utf8_start, std::int64_t utf8_end) override;

 private:
  DocumentModel& model_;
};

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
