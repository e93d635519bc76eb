/*
 * Tests resolve, which takes the project's requirements and a folder of verified packages and
 * returns one chosen package per needed name, following each chosen package's dependencies.
 * available builds such a package from manifest text, and answer renders the result as "name
 * version" pairs or the error text. The cases cover highest-match choice, conflicts with who
 * needed what, pre-release rules, cycles, dependencies that are dropped, and requirements that
 * never settle.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "support/manifest.hpp"
#include "tonvel_base/sha256.hpp"
#include "tonvel_pkg/resolve.hpp"

namespace tonvel_pkg {
namespace {

using testing::manifest_json;

// A verified package as resolution sees it: name, version, dependencies
// and the hash of its file (made up; different for every file).
Package available(std::string_view name, std::string_view version, std::string_view dependencies = "{}") {
  Package p;
  p.manifest = Manifest::parse(manifest_json(name, version, dependencies)).value();
  // Hashing "name@version" gives each package a distinct sha256. Only two packages of the same
  // name and version share one, and the twin test overrides those.
  p.sha256 = tonvel_base::sha256::sha256_hex(fmt::format("{}@{}", name, version));
  return p;
}

// "name version" of each answer, or the error.
std::string answer(const std::map<std::string, std::string>& requirements, const std::vector<Package>& folder) {
  std::expected<std::vector<Package>, std::string> chosen = resolve(requirements, folder);
  if (!chosen) return chosen.error();
  std::vector<std::string> out;
  for (const Package& p : *chosen) out.push_back(fmt::format("{} {}", p.manifest.name, p.manifest.version));
  // The expected strings list packages in name order, for example "mid" before "top".
  return fmt::format("{}", fmt::join(out, ", "));
}

TEST(Resolve, Cases) {
  // Versions are deliberately out of order (scales 2.1.0 before 2.0.0). Error messages list the
  // available versions in folder order, not sorted.
  const std::vector<Package> folder{
      available("chords", "1.0.0"),
      available("chords", "2.0.0"),
      available("chords", "1.4.2", R"({"scales": "^2.0.0"})"),
      available("scales", "1.0.0"),
      available("scales", "2.1.0"),
      available("scales", "2.0.0"),
  };
  // For "^1.0.0", 1.4.2 beats 1.0.0 and pulls in scales ^2.0.0, which picks 2.1.0. In the dropped
  // case, mid 1.2.0 needs old, but top's ~1.1.0 forces mid to 1.1.0, so old leaves the answer. In
  // the never-settle case, a 2.0.0 needs b, b pins a to 1.0.0, which drops b and frees a again. An
  // exact requirement is written without its "=".
  struct Case {
    std::string name;
    std::map<std::string, std::string> requirements;
    std::vector<Package> folder;
    std::string answer;
  } cases[] = {
      {"nothing wanted", {}, folder, ""},
      {"highest match and its dependency", {{"chords", "^1.0.0"}}, folder, "chords 1.4.2, scales 2.1.0"},
      {"exact", {{"chords", "=1.0.0"}}, folder, "chords 1.0.0"},
      {"missing package", {{"chords", "^1.0.0"}}, {},
       "no version of 'chords' satisfies ^1.0.0 (needed by the project); available: none"},
      {"conflict", {{"chords", "^1.0.0"}, {"scales", "^1.0.0"}}, folder,
       "no version of 'scales' satisfies ^1.0.0 (needed by the project) and ^2.0.0 (needed by chords 1.4.2); "
       "available: 1.0.0, 2.1.0, 2.0.0"},
      {"exact requirement shown bare", {{"scales", "=3.0.0"}}, folder,
       "no version of 'scales' satisfies 3.0.0 (needed by the project); available: 1.0.0, 2.1.0, 2.0.0"},
      {"pre-release only by a tagged requirement", {{"beta", "*"}}, {available("beta", "2.0.0-beta.1")},
       "no version of 'beta' satisfies * (needed by the project); available: 2.0.0-beta.1"},
      {"pre-release against a caret", {{"beta", "^1.0.0"}}, {available("beta", "2.0.0-beta.1")},
       "no version of 'beta' satisfies ^1.0.0 (needed by the project); available: 2.0.0-beta.1"},
      {"pre-release chosen", {{"beta", "^2.0.0-beta.1"}}, {available("beta", "2.0.0-beta.1")}, "beta 2.0.0-beta.1"},
      {"cycle settles", {{"a", "*"}}, {available("a", "1.0.0", R"({"b": "*"})"), available("b", "1.0.0", R"({"a": "*"})")},
       "a 1.0.0, b 1.0.0"},
      {"a dependency no longer needed is dropped", {{"top", "*"}, {"mid", "^1.0.0"}},
       {available("top", "1.0.0", R"({"mid": "~1.1.0"})"), available("mid", "1.2.0", R"({"old": "*"})"),
        available("mid", "1.1.0"), available("old", "1.0.0")},
       "mid 1.1.0, top 1.0.0"},
      {"choices that undo each other never settle", {{"a", "*"}},
       {available("a", "2.0.0", R"({"b": "*"})"), available("a", "1.0.0"), available("b", "1.0.0", R"({"a": "=1.0.0"})")},
       "the dependencies could not be resolved (the requirements keep changing each other)"},
      {"bad requirement", {{"chords", "^1.2"}}, folder, "'1.2' is not a version (expected MAJOR.MINOR.PATCH)"},
      {"empty requirement", {{"chords", ""}}, folder, "'' is not a version (expected MAJOR.MINOR.PATCH)"},
  };
  // Every case runs through answer, so a success and an error are compared as plain strings.
  for (const Case& c : cases) EXPECT_EQ(answer(c.requirements, c.folder), c.answer) << c.name;
}

// Two packages share name and version. The one with the smaller hash string wins: 64 'b'
// characters sort before 64 'c'. Swapping them for the second pass shows that folder order does
// not decide it, and 0.9.0 loses to 1.0.0 either way.
TEST(Resolve, TwoFilesOfOneVersionGiveTheSmallerHashInAnyOrder) {
  std::vector<Package> folder{available("twin", "1.0.0"), available("twin", "1.0.0"), available("twin", "0.9.0")};
  folder[0].sha256 = std::string(64, 'c');
  folder[1].sha256 = std::string(64, 'b');
  for (int order = 0; order < 2; ++order) {
    std::expected<std::vector<Package>, std::string> chosen = resolve({{"twin", "*"}}, folder);
    ASSERT_TRUE(chosen.has_value()) << chosen.error();
    ASSERT_EQ(chosen->size(), 1u);
    EXPECT_EQ(chosen->front().sha256, std::string(64, 'b'));
    std::swap(folder[0], folder[1]);
  }
}

}  // namespace
}  // namespace tonvel_pkg
