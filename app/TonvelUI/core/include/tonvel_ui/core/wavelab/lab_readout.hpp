#pragma once
// One read-out of a live display: a caption over a value, as the design
// system's read-out shows it.

#include <string>

namespace tonvel_ui::core {

struct LabReadout {
  std::string caption;
  std::string value;

  bool operator==(const LabReadout&) const = default;
};

}  // namespace tonvel_ui::core
