#pragma once
// The most recent spectrum columns of a time-frequency display, in a ring
// of fixed capacity: once full, each new column overwrites the oldest. A
// column of another length (another FFT size) restarts the history.

#include <cstdint>
#include <span>
#include <vector>

namespace tonvel_ui::core {

class SpectrumHistory {
 public:
  // At least one column.
  explicit SpectrumHistory(std::int64_t capacity);

  void push(std::vector<float> column);
  // Empties the ring; the capacity stays.
  void reset();

  std::int64_t capacity() const { return capacity_; }
  std::int64_t count() const { return static_cast<std::int64_t>(columns_.size()); }
  bool empty() const { return columns_.empty(); }
  // The storage index of the oldest column once full; 0 while filling.
  std::int64_t head() const { return head_; }
  // In storage order.
  const std::vector<std::vector<float>>& columns() const { return columns_; }
  // The i-th column counted from the oldest (0 ≤ i < count()).
  const std::vector<float>& ordered(std::int64_t i) const;
  // The storage index of the i-th column counted from the oldest.
  std::int64_t slot(std::int64_t i) const { return (head_ + i) % count(); }
  // A number, never 0 and never used twice, of the column in a storage
  // slot: what is drawn from a column can be kept under it.
  std::uint64_t generation(std::int64_t slot) const { return generations_[static_cast<std::size_t>(slot)]; }

 private:
  std::vector<std::vector<float>> columns_;
  std::vector<std::uint64_t> generations_;
  std::uint64_t pushes_ = 0;
  std::int64_t head_ = 0;
  std::int64_t capacity_ = 1;
};

}  // namespace tonvel_ui::core
