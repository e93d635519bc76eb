#include "eval/suggest.hpp"

#include <algorithm>
#include <bit>
#include <utility>

#include "tonvel_parser/edit_distance.hpp"

namespace tonvel_semantics::eval {
namespace {

uint64_t char_mask(std::u32string_view folded) {
  uint64_t mask = 0;
  for (char32_t c : folded) mask |= uint64_t{1} << (c % 64);
  return mask;
}

// One search: the name, folded, its limit, and the best candidate so far.
class Search {
 public:
  explicit Search(std::string_view name)
      : folded_(tonvel_parser::parser::folded_chars(name)),
        limit_(std::clamp<uint32_t>(static_cast<uint32_t>(folded_.size() / 3), 1, 3)),
        mask_(char_mask(folded_)) {}

  uint32_t length() const { return static_cast<uint32_t>(folded_.size()); }
  uint32_t limit() const { return limit_; }

  // A candidate given as text.
  void consider(std::string_view candidate) {
    // A text has at most as many characters as bytes and at least a quarter
    // as many: one whose length alone puts it past the limit is not read.
    if (candidate.size() + limit_ < folded_.size() || candidate.size() / 4 > folded_.size() + limit_) return;
    tonvel_parser::parser::fold_chars(candidate, scratch_);
    consider(candidate, scratch_, char_mask(scratch_));
  }

  // A candidate already folded. Each edit adds or removes at most two of
  // the characters a text holds, so more than twice the limit of them in
  // one text and not the other puts the two past it.
  void consider(std::string_view candidate, std::u32string_view folded, uint64_t mask) {
    if (static_cast<uint32_t>(std::popcount(mask ^ mask_)) > 2 * limit_) return;
    const std::optional<uint32_t> d = tonvel_parser::parser::edit_distance_within(folded_, folded, limit_);
    if (!d) return;
    const std::pair<uint32_t, std::string_view> found{*d, candidate};
    if (!best_ || found < *best_) best_ = found;
  }

  std::optional<std::string_view> best() const {
    if (!best_) return std::nullopt;
    return best_->second;
  }

 private:
  std::u32string folded_;
  uint32_t limit_;
  uint64_t mask_;
  std::u32string scratch_;
  std::optional<std::pair<uint32_t, std::string_view>> best_;
};

}  // namespace

std::optional<std::string_view> closest(std::string_view name, const std::vector<std::string_view>& candidates) {
  Search search(name);
  for (std::string_view c : candidates) search.consider(c);
  return search.best();
}

NameIndex::NameIndex(const std::vector<std::string_view>& names) {
  std::u32string folded;
  for (std::string_view name : names) {
    tonvel_parser::parser::fold_chars(name, folded);
    entries_.push_back(Entry{name, static_cast<uint32_t>(chars_.size()), static_cast<uint32_t>(folded.size()),
                             char_mask(folded)});
    chars_ += folded;
  }
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const Entry& a, const Entry& b) { return a.length < b.length; });
}

std::optional<std::string_view> NameIndex::closest(std::string_view name,
                                                   const std::vector<std::string_view>& more) const {
  Search search(name);
  const uint32_t shortest = search.length() > search.limit() ? search.length() - search.limit() : 0;
  auto it = std::lower_bound(entries_.begin(), entries_.end(), shortest,
                             [](const Entry& e, uint32_t length) { return e.length < length; });
  for (; it != entries_.end() && it->length <= search.length() + search.limit(); ++it) {
    search.consider(it->name, std::u32string_view(chars_).substr(it->begin, it->length), it->mask);
  }
  for (std::string_view c : more) search.consider(c);
  return search.best();
}

}  // namespace tonvel_semantics::eval
