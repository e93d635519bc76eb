#pragma once
// Where the code editor stood in a source: the selection and the first line
// shown. The document keeps one per source, so that the editor comes back
// to it after another workspace or another source was shown.

#include <cstdint>

namespace tonvel_ui::core {

struct EditorPlace {
  // The selection's fixed end and its caret, UTF-16 offsets into the text.
  std::int64_t anchor = 0;
  std::int64_t caret = 0;
  // The first line shown, 0-based.
  std::int64_t first_line = 0;

  bool operator==(const EditorPlace&) const = default;
};

}  // namespace tonvel_ui::core
