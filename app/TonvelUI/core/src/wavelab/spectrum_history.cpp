#include "tonvel_ui/core/wavelab/spectrum_history.hpp"

#include <algorithm>

namespace tonvel_ui::core {

SpectrumHistory::SpectrumHistory(std::int64_t capacity) : capacity_(std::max<std::int64_t>(capacity, 1)) {}

void SpectrumHistory::push(std::vector<float> column) {
  if (!columns_.empty() && columns_.front().size() != column.size()) reset();
  if (count() < capacity_) {
    columns_.push_back(std::move(column));
    return;
  }
  columns_[static_cast<std::size_t>(head_)] = std::move(column);
  head_ = (head_ + 1) % capacity_;
}

void SpectrumHistory::reset() {
  columns_.clear();
  head_ = 0;
}

const std::vector<float>& SpectrumHistory::ordered(std::int64_t i) const {
  return columns_[static_cast<std::size_t>((head_ + i) % count())];
}

}  // namespace tonvel_ui::core
