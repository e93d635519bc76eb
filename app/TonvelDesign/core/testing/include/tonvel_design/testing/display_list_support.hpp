#pragma once
// Helpers for tests that read display lists: pick the ops of one kind.

#include <vector>

#include "tonvel_design/core/display_list.hpp"

namespace tonvel_design::core::test_support {

template <typename Op>
std::vector<Op> ops_of(const DisplayList& list) {
  std::vector<Op> out;
  for (const DisplayOp& op : list)
    if (const Op* p = std::get_if<Op>(&op)) out.push_back(*p);
  return out;
}

}  // namespace tonvel_design::core::test_support
