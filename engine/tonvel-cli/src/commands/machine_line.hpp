#pragma once
// The machine a benchmark ran on, in one line: "{cpu}, {n} cores, {m} GB,
// {system}", read from /proc/cpuinfo, sysconf and /etc/os-release.

#include <string>

namespace tonvel_cli {

std::string machine_line();

}  // namespace tonvel_cli
