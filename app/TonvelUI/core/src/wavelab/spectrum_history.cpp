/*
 * Holds the newest spectrum columns in a ring of fixed capacity and records, for each slot, the
 * push count that filled it; a column of a different length clears the ring first.
 */
#include "tonvel_ui/core/wavelab/spectrum_history.hpp"

#include <algorithm>

namespace tonvel_ui::core {

SpectrumHistory::SpectrumHistory(std::int64_t capacity) : capacity_(std::max<std::int64_t>(capacity, 1)) {}

void SpectrumHistory::push(std::vector<float> column) {
  if (!columns_.empty() && columns_.front().size() != column.size()) reset();
  ++pushes_;
  if (count() < capacity_) {
    columns_.push_back(std::move(column));
    generations_.push_back(pushes_);
    return;
  }
  // When the ring is full, the column overwrites the slot at head_, which then advances.
  columns_[static_cast<std::size_t>(head_)] = std::move(column);
  generations_[static_cast<std::size_t>(head_)] = pushes_;
  head_ = (head_ + 1) % capacity_;
}

void SpectrumHistory::reset() {
  columns_.clear();
  generations_.clear();
  head_ = 0;
}

const std::vector<float>& SpectrumHistory::ordered(std::int64_t i) const {
  return columns_[static_cast<std::size_t>(slot(i))];
}

}  // namespace tonvel_ui::core
