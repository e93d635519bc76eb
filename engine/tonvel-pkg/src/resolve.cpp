/*
 * Chooses one package per name from the available ones so that every requirement holds, both the
 * project's and those of the chosen packages. Each pass picks the best candidate for every wanted
 * name, then rebuilds the wants with a depth-first walk from the project's names through those
 * picks, and drops picks that are no longer reachable. The loop stops at the first pass where
 * neither the picks nor the wants change, or fails after kMaxResolvePasses. Picks are pointers
 * into available, and the answer copies them out.
 */
#include "tonvel_pkg/resolve.hpp"

#include <algorithm>
#include <set>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "tonvel_pkg/semver.hpp"

namespace tonvel_pkg {
namespace {

// Who asked for a requirement: "the project", or "<name> <version>" of a
// chosen package.
struct Wanted {
  // Either 'the project' or '<name> <version>' of the chosen package; it is used in error messages
  // and in the equality check that detects a stable pass.
  std::string label;
  Requirement requirement;
  friend bool operator==(const Wanted&, const Wanted&) = default;
};
using WantedMap = std::map<std::string, std::vector<Wanted>>;

// Parses each project requirement and labels it as the project's; one bad requirement text fails
// the whole resolve.
[[nodiscard]] std::expected<WantedMap, std::string> project_wants(
    const std::map<std::string, std::string>& requirements) {
  WantedMap wanted;
  for (const auto& [name, text] : requirements) {
    std::expected<Requirement, std::string> r = Requirement::parse(text);
    if (!r) return std::unexpected(std::move(r.error()));
    wanted[name].push_back({"the project", std::move(*r)});
  }
  return wanted;
}

// A verified manifest's version always parses.
Version version_of(const Package& p) { return Version::parse(p.manifest.version).value(); }

// Example: "no version of 'a' satisfies ^1.0.0 (needed by the project) and ~1.2.0 (needed by b
// 2.0.0); available: 1.0.0, 2.0.0".
std::string no_version_message(const std::string& name, const std::vector<Wanted>& wants,
                               const std::vector<Package>& available) {
  std::vector<std::string> needs;
  for (const Wanted& w : wants) needs.push_back(fmt::format("{} (needed by {})", w.requirement.text(), w.label));
  std::vector<std::string> versions;
  for (const Package& p : available) {
    if (p.manifest.name == name) versions.push_back(p.manifest.version);
  }
  return fmt::format("no version of '{}' satisfies {}; available: {}", name, fmt::join(needs, " and "),
                     versions.empty() ? std::string("none") : fmt::format("{}", fmt::join(versions, ", ")));
}

// The highest version meeting every requirement; between equal versions the
// smaller SHA-256 text, so the answer does not depend on the folder's order.
[[nodiscard]] std::expected<const Package*, std::string> best_candidate(const std::string& name,
                                                                        const std::vector<Wanted>& wants,
                                                                        const std::vector<Package>& available) {
  const Package* best = nullptr;
  std::optional<Version> best_version;
  for (const Package& p : available) {
    if (p.manifest.name != name) continue;
    const Version v = version_of(p);
    // A candidate must meet every requirement gathered for the name, from the project and from
    // other chosen packages alike.
    if (!std::all_of(wants.begin(), wants.end(), [&](const Wanted& w) { return w.requirement.matches(v); })) continue;
    if (best != nullptr) {
      const std::strong_ordering order = compare(v, *best_version);
      // A strictly higher version replaces the current best; an equal version replaces it only
      // with a strictly smaller SHA-256 text.
      if (order < 0 || (order == 0 && p.sha256 >= best->sha256)) continue;
    }
    best = &p;
    best_version = v;
  }
  if (best == nullptr) return std::unexpected(no_version_message(name, wants, available));
  return best;
}

}  // namespace

// Returns one package per reachable name, sorted by name because chosen is a map.
std::expected<std::vector<Package>, std::string> resolve(const std::map<std::string, std::string>& requirements,
                                                        const std::vector<Package>& available) {
  std::expected<WantedMap, std::string> wanted = project_wants(requirements);
  if (!wanted) return std::unexpected(std::move(wanted.error()));
  std::map<std::string, const Package*> chosen;
  // Example: in pass 0 only the project's names are wanted; their picks add their own dependencies
  // to next, and those names get picks in pass 1.
  for (std::uint32_t pass = 0; pass < kMaxResolvePasses; ++pass) {
    bool changed = false;
    for (const auto& [name, wants] : *wanted) {
      std::expected<const Package*, std::string> best = best_candidate(name, wants, available);
      if (!best) return std::unexpected(std::move(best.error()));
      const auto it = chosen.find(name);
      // A pick counts as changed only when its SHA-256 differs, so finding an identical archive
      // again is not a change.
      if (it == chosen.end() || it->second->sha256 != (*best)->sha256) {
        chosen[name] = *best;
        changed = true;
      }
    }

    // The requirements reachable from the project through the choices, in
    // a depth-first walk; a name seen once is not walked again, so cycles end.
    std::expected<WantedMap, std::string> next = project_wants(requirements);
    if (!next) return std::unexpected(std::move(next.error()));
    std::set<std::string> visited;
    std::vector<std::string> stack;
    // The walk starts from every name the project requires.
    for (const auto& [name, text] : requirements) stack.push_back(name);
    while (!stack.empty()) {
      const std::string name = std::move(stack.back());
      stack.pop_back();
      if (!visited.insert(name).second) continue;
      const auto it = chosen.find(name);
      // A dependency first seen in this pass has no pick yet; its requirements are still recorded,
      // and it gets a pick in the next pass.
      if (it == chosen.end()) continue;
      const Package& p = *it->second;
      for (const auto& [dep, text] : p.manifest.dependencies) {
        std::expected<Requirement, std::string> r = Requirement::parse(text);
        if (!r) return std::unexpected(std::move(r.error()));
        (*next)[dep].push_back({fmt::format("{} {}", p.manifest.name, p.manifest.version), std::move(*r)});
        // dep is pushed even if it was already visited; the visited check drops it when it is
        // popped.
        stack.push_back(dep);
      }
    }
    // Drops picks that are no longer reachable, such as a dependency of a package version that has
    // since been replaced.
    std::erase_if(chosen, [&](const auto& c) { return !visited.contains(c.first); });

    // Labels and requirements must both match, so a requirement that only moved to a different
    // asking package still counts as a change.
    if (*next == *wanted && !changed) {
      std::vector<Package> answer;
      for (const auto& [name, p] : chosen) answer.push_back(*p);
      return answer;
    }
    *wanted = std::move(*next);
  }
  // Reached only when every pass up to kMaxResolvePasses changed a pick or the wants.
  return std::unexpected(std::string("the dependencies could not be resolved (the requirements keep changing each other)"));
}

}  // namespace tonvel_pkg
