// Reads any bytes as a manual chapter, then checks what the reader promises
// of every input: headings have a level from 1 to 6, table rows have the
// header's cell count, and list items nest one level only.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tonvel_ui/core/manual/markdown.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using tonvel_ui::core::MarkdownBlock;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const MarkdownBlock& block : tonvel_ui::core::markdown::parse(text)) {
    switch (block.kind) {
      case MarkdownBlock::Kind::heading:
        if (block.level < 1 || block.level > 6) std::abort();
        break;
      case MarkdownBlock::Kind::table:
        for (const auto& row : block.rows) {
          if (row.size() != block.header.size()) std::abort();
        }
        break;
      case MarkdownBlock::Kind::list:
        for (const auto& item : block.items) {
          for (const auto& child : item.children) {
            if (!child.children.empty()) std::abort();
          }
        }
        break;
      default:
        break;
    }
  }
  // Inline reading and cells on the raw text, which may hold line breaks.
  (void)tonvel_ui::core::markdown::parse_inline(text);
  (void)tonvel_ui::core::markdown::cells(text);
  return 0;
}
