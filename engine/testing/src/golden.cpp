/*
 * Compares a text with a golden file byte for byte. When they differ, it explains where: the first
 * differing line, the byte within it, and the lines around it. A long line is shown only as an
 * excerpt around the difference. Setting the update variable rewrites the golden file instead of
 * comparing against it.
 */
#include "tonvel_testing/golden.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tonvel_testing/temp_dir.hpp"

namespace tonvel_testing {
namespace {

// Lines longer than this are shown as an excerpt of kExcerpt bytes either
// side of the first difference.
constexpr std::size_t kLongLine = 160;
constexpr std::size_t kExcerpt = 60;

// Lines without their ends; a text ending in "\n" has no empty last line,
// so that a missing final newline shows as a difference of its own.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  // Both "a\nb\n" and "a\nb" give {"a", "b"}, and the empty text gives no lines.
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      lines.push_back(text);
      break;
    }
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace

std::string first_difference(std::string_view expected, std::string_view actual, std::size_t context) {
  // Equal texts give the empty string, which means there is no difference to show.
  if (expected == actual) return {};
  const std::vector<std::string_view> want = lines_of(expected);
  const std::vector<std::string_view> got = lines_of(actual);
  std::size_t at = 0;
  while (at < want.size() && at < got.size() && want[at] == got[at]) ++at;
  // Every line matched, so the texts can differ only in a final newline, as with "a\n" and "a".
  if (at == want.size() && at == got.size()) {
    // Same lines: only the final newline differs.
    return fmt::format("the texts differ only in the final newline (golden {}, actual {})\n",
                       expected.ends_with('\n') ? "has one" : "has none",
                       actual.ends_with('\n') ? "has one" : "has none");
  }
  std::string out = fmt::format("first difference at line {}", at + 1);
  // Both texts have a line at this index, so the first differing byte can be named; when one text
  // has run out, no byte is given.
  if (at < want.size() && at < got.size()) {
    const std::string_view a = want[at];
    const std::string_view b = got[at];
    std::size_t column = 0;
    while (column < a.size() && column < b.size() && a[column] == b[column]) ++column;
    out += fmt::format(", byte {} of the line", column + 1);
    if (std::max(a.size(), b.size()) > kLongLine) {
      // A long line (a compact document is one line): show the bytes around
      // the difference only.
      const std::size_t from = column > kExcerpt ? column - kExcerpt : 0;
      const auto excerpt = [&](std::string_view line) {
        return fmt::format("{}{}{}", from > 0 ? "..." : "", line.substr(from, 2 * kExcerpt),
                           from + 2 * kExcerpt < line.size() ? "..." : "");
      };
      return out + fmt::format(":\n- {}\n+ {}\n", excerpt(a), excerpt(b));
    }
  }
  out += fmt::format(" (golden {} lines, actual {} lines):\n", want.size(), got.size());
  // Shows up to `context` matching lines before the difference, then up to context+1 lines of each
  // side: at index 1 with context 1, this is "a", then golden "b" and "c", then actual "B" and
  // "c".
  const std::size_t from = at > context ? at - context : 0;
  for (std::size_t i = from; i < at; ++i) out += fmt::format("  {}\n", want[i]);
  for (std::size_t i = at; i < std::min(want.size(), at + context + 1); ++i) out += fmt::format("- {}\n", want[i]);
  for (std::size_t i = at; i < std::min(got.size(), at + context + 1); ++i) out += fmt::format("+ {}\n", got[i]);
  return out;
}

::testing::AssertionResult matches_golden(std::string_view actual, const std::filesystem::path& golden) {
  const char* update = std::getenv(kUpdateGoldensVariable);
  // Any value but empty or "0" rewrites the golden file, and the assertion passes.
  if (update != nullptr && *update != '\0' && std::string_view(update) != "0") {
    write_file(golden, actual);
    return ::testing::AssertionSuccess() << "rewrote " << golden.string();
  }
  std::error_code ec;
  // A missing golden fails with a hint, rather than being compared against the empty text that
  // read_file would give.
  if (!std::filesystem::is_regular_file(golden, ec)) {
    return ::testing::AssertionFailure() << golden.string() << " is missing; run with "
                                         << kUpdateGoldensVariable << "=1 to write it";
  }
  const std::string expected = read_file(golden);
  if (expected == actual) return ::testing::AssertionSuccess();
  // The difference text ends in a newline, so the hint starts on a line of its own.
  return ::testing::AssertionFailure() << golden.string() << " differs from the output; "
                                       << first_difference(expected, actual)
                                       << "(run with " << kUpdateGoldensVariable
                                       << "=1 to accept the output, then review it with git diff)";
}

}  // namespace tonvel_testing
