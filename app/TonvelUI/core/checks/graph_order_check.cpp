// The graph layout's column comparator under the standard library's debug
// mode, which checks the comparators handed to its algorithms and stops the
// program on a violation. Built apart from the test binaries (the debug
// containers are not link-compatible with the others) and run by CTest.
//
// Besides the library's own checks, every triple of a sample of keys is
// tested for the strict weak order's laws: irreflexive, asymmetric,
// transitive, and with incomparability transitive.

#include <algorithm>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tonvel_ui/core/graph_order.hpp"

using tonvel_ui::core::column_before;
using tonvel_ui::core::ColumnKey;

namespace {

int failures = 0;

void check(bool ok, const char* law, const ColumnKey& a, const ColumnKey& b) {
  if (ok) return;
  ++failures;
  std::fprintf(stderr, "%s fails for (%g, \"%s\", %lld) and (%g, \"%s\", %lld)\n", law, a.mean,
               std::string(a.group).c_str(), static_cast<long long>(a.id), b.mean, std::string(b.group).c_str(),
               static_cast<long long>(b.id));
}

}  // namespace

int main() {
  // Texts equal, alike in natural order, or alike but for case or zeros.
  const std::vector<std::string> groups{"",        "bus 2",   "bus 02", "Bus 2",    "bus 10", "master",  "MASTER",
                                        "track 1", "track 01", "track 10", "track 2", "track",  "track 1a", "a10b2",
                                        "a010b2",  "a10b02",  "9",      "09",       "10",     "_x",      "x_"};
  const double infinity = std::numeric_limits<double>::infinity();
  const std::vector<double> means{0, 0.5, 1, 2.5, infinity};
  std::mt19937 random(7);
  std::vector<ColumnKey> keys;
  for (int i = 0; i < 400; ++i) {
    keys.push_back({means[random() % means.size()], groups[random() % groups.size()],
                    static_cast<std::int64_t>(random() % 6)});
  }

  const std::size_t sample = 90;
  for (std::size_t i = 0; i < sample; ++i) {
    const ColumnKey& a = keys[i];
    check(!column_before(a, a), "irreflexivity", a, a);
    for (std::size_t j = 0; j < sample; ++j) {
      const ColumnKey& b = keys[j];
      check(!(column_before(a, b) && column_before(b, a)), "asymmetry", a, b);
      for (std::size_t k = 0; k < sample; ++k) {
        const ColumnKey& c = keys[k];
        if (column_before(a, b) && column_before(b, c)) check(column_before(a, c), "transitivity", a, c);
        const bool ab = !column_before(a, b) && !column_before(b, a);
        const bool bc = !column_before(b, c) && !column_before(c, b);
        if (ab && bc) check(!column_before(a, c) && !column_before(c, a), "transitive incomparability", a, c);
      }
    }
  }

  // The debug library checks the predicate as it sorts and searches.
  std::vector<ColumnKey> sorted = keys;
  std::stable_sort(sorted.begin(), sorted.end(), column_before);
  std::vector<ColumnKey> unstable = keys;
  std::sort(unstable.begin(), unstable.end(), column_before);
  for (const ColumnKey& k : keys) {
    auto [lo, hi] = std::equal_range(sorted.begin(), sorted.end(), k, column_before);
    if (lo == hi) check(false, "equal range", k, k);
  }
  if (!std::is_sorted(unstable.begin(), unstable.end(), column_before)) check(false, "sort", keys[0], keys[0]);

  if (failures != 0) std::fprintf(stderr, "%d violations\n", failures);
  return failures == 0 ? 0 : 1;
}
