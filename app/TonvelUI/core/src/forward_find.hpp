#pragma once
// A search for the next of some bytes that a scan asks again and again from
// places that never move back. The answer is kept while it still lies ahead,
// so all the asking together reads the text once: a scan that asks at every
// candidate stays linear where a fresh search each time would read the rest
// of the text for every candidate.

#include <cstddef>
#include <string_view>

namespace tonvel_ui::core {

class ForwardFind {
 public:
  // `text` and `bytes` outlive the search.
  ForwardFind(std::string_view text, std::string_view bytes) : text_(text), bytes_(bytes) {}

  // The first of the bytes at or after `from`, or npos. `from` is never
  // smaller than in the call before.
  std::size_t next(std::size_t from) {
    if (!asked_ || (found_ != std::string_view::npos && found_ < from)) {
      found_ = text_.find_first_of(bytes_, from);
      asked_ = true;
    }
    return found_;
  }

 private:
  std::string_view text_;
  std::string_view bytes_;
  std::size_t found_ = std::string_view::npos;
  bool asked_ = false;
};

}  // namespace tonvel_ui::core
