#pragma once
// Texts that tokens view but that are not in the source text: the values of
// strings written with escapes. A kept text never moves while the store
// lives, moving the store included, so views of it stay valid; the store is
// not copyable, since a copy's texts would be others than those viewed.

#include <deque>
#include <string>
#include <string_view>

namespace tonvel_lexer {

class TextStore {
 public:
  TextStore() = default;
  TextStore(TextStore&&) noexcept = default;
  TextStore& operator=(TextStore&&) noexcept = default;
  TextStore(const TextStore&) = delete;
  TextStore& operator=(const TextStore&) = delete;

  // A copy of `text` that stays in place until the store is destroyed.
  std::string_view keep(std::string_view text) { return texts_.emplace_back(text); }

  size_t size() const { return texts_.size(); }

 private:
  // A deque never relocates its elements when it grows or is moved.
  std::deque<std::string> texts_;
};

}  // namespace tonvel_lexer
