#pragma once
// The tool's fixed texts: the usage text and the version line.

#include <string>
#include <string_view>

namespace tonvel_cli {

// Printed as is, on standard output; it ends with one line feed.
extern const std::string_view kUsageText;

// "tonvel 0.1.0 (language 0.1, IR 1)" and a line feed.
std::string version_line();

}  // namespace tonvel_cli
