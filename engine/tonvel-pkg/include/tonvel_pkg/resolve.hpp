#pragma once
// Resolution: one version of every package the project needs, directly or
// through the dependencies of the chosen packages, chosen from a set of
// verified package files so that every requirement on it is met at once.
// There is no backtracking: the highest version meeting all requirements
// known so far is taken, and passes repeat until nothing changes.

#include <expected>
#include <map>
#include <string>
#include <vector>

#include "tonvel_pkg/package.hpp"

namespace tonvel_pkg {

// Passes after which requirements that keep changing each other give up.
inline constexpr std::uint32_t kMaxResolvePasses = 10000;

// `requirements`: package name to requirement text, what the project wants.
// `available`: every verified package file, in the caller's order (names and
// versions may repeat). Answers the packages to install in ascending name
// order, or the first problem.
[[nodiscard]] std::expected<std::vector<Package>, std::string> resolve(
    const std::map<std::string, std::string>& requirements, const std::vector<Package>& available);

}  // namespace tonvel_pkg
