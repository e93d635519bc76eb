// The scanners behind the library's code insertion. They read only ASCII
// delimiters, so byte offsets in UTF-8 text are safe positions.
//
// A scanner may have to match many braces of one text: every composition
// line of a file whose braces never balance, every track of a composition.
// Walked one after the other, each walk could read the rest of the text, so
// such a file would cost the square of its length. The walks are made
// together instead, in one sweep from the first start to the end: walks
// that stand at the same place in the same state (inside a string or not)
// take every later step alike, so they go on as one, and each keeps only
// its own depth. No place is read twice in one state.

#include <algorithm>
#include <array>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "forward_find.hpp"
#include "tonvel_ui/core/library/library_insertion.hpp"

namespace tonvel_ui::core {

namespace {

enum class WalkState : unsigned char { code, string };

// The walks that stand at one place in one state. A walk's depth is the
// group's level less the level at which it joined (its base): a "{" raises
// every depth at once, and the walks a "}" closes are those at depth 1.
struct WalkGroup {
  long level = 0;
  // The walks by their base, each named by its index among the starts.
  std::multimap<long, std::size_t> walks;

  void join(std::size_t start) { walks.emplace(level, start); }
};

// `from`'s walks join `into`, each keeping its depth; the larger group
// takes in the smaller, so no walk moves more than logarithmically often.
void merge_walks(WalkGroup& into, WalkGroup& from) {
  if (into.walks.size() < from.walks.size()) std::swap(into, from);
  const long shift = into.level - from.level;
  while (!from.walks.empty()) {
    auto walk = from.walks.extract(from.walks.begin());
    walk.key() += shift;
    into.walks.insert(std::move(walk));
  }
}

// Where one step of a group leads: the next place and state, or nowhere
// when the walk ends there without a match (a comment that never closes).
struct WalkStep {
  std::size_t at = 0;
  WalkState state = WalkState::code;
  bool ended = false;
};

// One step of `group` from `at` by the rules of matching_brace; the walks a
// "}" closes there are found.
WalkStep step_walks(std::string_view source, std::size_t at, WalkState state, WalkGroup& group,
                    std::vector<std::optional<std::size_t>>& found) {
  const char c = source[at];
  if (state == WalkState::string) {
    // A backslash takes the character after it along.
    if (c == '\\') return {at + 2, state};
    return {at + 1, c == '"' ? WalkState::code : state};
  }
  const char after = at + 1 < source.size() ? source[at + 1] : '\0';
  if (c == '"') return {at + 1, WalkState::string};
  if (c == '/' && after == '/') {
    const std::size_t line_end = source.find('\n', at);
    if (line_end == std::string_view::npos) return {at, state, true};
    return {line_end + 1, state};
  }
  if (c == '/' && after == '*') {
    // The close is searched from the opening's own "*", so "/*/" is a
    // whole comment.
    const std::size_t close = source.find("*/", at + 1);
    if (close == std::string_view::npos) return {at, state, true};
    return {close + 2, state};
  }
  if (c == '{') ++group.level;
  if (c == '}') {
    const auto [first, last] = group.walks.equal_range(group.level - 1);
    for (auto walk = first; walk != last; ++walk) found[walk->second] = at;
    group.walks.erase(first, last);
    --group.level;
  }
  return {at + 1, state};
}

// The matching brace of every start (in order, none smaller than the one
// before), walked by the rules of LibraryInsertion::matching_brace. One
// sweep goes over the places from the first start: at each place it steps
// the group there outside a string and the one inside, each at most once.
// A step moves a group one or two places on, into a ring of the next
// places; a comment carries it further, into a map by place.
std::vector<std::optional<std::size_t>> matching_braces(std::string_view source, std::span<const std::size_t> starts) {
  std::vector<std::optional<std::size_t>> found(starts.size());
  using Group = std::unique_ptr<WalkGroup>;
  constexpr std::size_t kRing = 3;
  std::array<std::array<Group, 2>, kRing> near;
  std::size_t near_count = 0;
  std::map<std::pair<std::size_t, WalkState>, Group> far;
  // A group reaches a place and state: it goes on with any group already
  // there. One that reaches the end of the text, or has no walk left,
  // ends: its walks find nothing.
  const auto reach = [&](std::size_t now, std::size_t at, WalkState state, Group group) {
    if (at >= source.size() || group->walks.empty()) return;
    const bool is_near = at - now < kRing;
    Group& slot = is_near ? near[at % kRing][static_cast<std::size_t>(state)] : far[{at, state}];
    if (!slot) {
      slot = std::move(group);
      if (is_near) ++near_count;
    } else {
      merge_walks(*slot, *group);
    }
  };
  std::size_t next_start = 0;
  for (std::size_t now = 0;; ++now) {
    if (near_count == 0) {
      // Nothing within a step: on to the next start or the next group a
      // comment carried.
      std::size_t to = next_start < starts.size() ? starts[next_start] : std::string_view::npos;
      if (!far.empty()) to = std::min(to, far.begin()->first.first);
      if (to >= source.size()) break;
      now = to;
    }
    while (!far.empty() && far.begin()->first.first == now) {
      auto node = far.extract(far.begin());
      reach(now, now, node.key().second, std::move(node.mapped()));
    }
    // Each start here begins a walk at depth 0 outside any string, with
    // the walks already there.
    while (next_start < starts.size() && starts[next_start] == now) {
      Group& here = near[now % kRing][static_cast<std::size_t>(WalkState::code)];
      if (!here) {
        here = std::make_unique<WalkGroup>();
        ++near_count;
      }
      here->join(next_start++);
    }
    for (Group& slot : near[now % kRing]) {
      if (!slot) continue;
      Group group = std::move(slot);
      --near_count;
      const auto state = static_cast<WalkState>(&slot - near[now % kRing].data());
      WalkStep next = step_walks(source, now, state, *group, found);
      if (near_count == 0) {
        // Alone, the group steps on by itself up to the place where the
        // next start or carried group waits.
        std::size_t horizon = next_start < starts.size() ? starts[next_start] : source.size();
        if (!far.empty()) horizon = std::min(horizon, far.begin()->first.first);
        horizon = std::min(horizon, source.size());
        while (!next.ended && next.at < horizon && !group->walks.empty()) {
          next = step_walks(source, next.at, next.state, *group, found);
        }
      }
      if (!next.ended) reach(now, next.at, next.state, std::move(group));
    }
  }
  return found;
}

}  // namespace

std::optional<std::size_t> LibraryInsertion::matching_brace(std::string_view source, std::size_t from) {
  return matching_braces(source, std::span<const std::size_t>(&from, 1)).front();
}

std::optional<BraceSpan> LibraryInsertion::composition_body(std::string_view source) {
  static constexpr std::string_view kWord = "composition";
  // Every occurrence that stands first on its line, with the first "{"
  // after it (strings and comments not skipped).
  std::vector<std::size_t> opens;
  ForwardFind brace(source, "{");
  for (std::size_t at = source.find(kWord); at != std::string_view::npos; at = source.find(kWord, at + 1)) {
    // Only spaces and tabs between the line's start and the word.
    std::size_t before = at;
    while (before > 0 && (source[before - 1] == ' ' || source[before - 1] == '\t')) --before;
    if (before > 0 && source[before - 1] != '\n') continue;
    const std::size_t open = brace.next(at + kWord.size());
    if (open == std::string_view::npos) break;  // no later occurrence has one either
    opens.push_back(open);
  }
  // The first occurrence whose brace closes.
  const std::vector<std::optional<std::size_t>> closes = matching_braces(source, opens);
  for (std::size_t i = 0; i < opens.size(); ++i) {
    if (closes[i]) return BraceSpan{opens[i], *closes[i]};
  }
  return std::nullopt;
}

std::optional<BraceSpan> LibraryInsertion::last_track_body(std::string_view source) {
  static constexpr std::string_view kWord = "instrument ";
  const auto body = composition_body(source);
  if (!body || body->open + 1 >= body->close) return std::nullopt;
  const std::string_view range = source.substr(0, body->close);
  // Every occurrence in the body that reads as a track: a "{" before the
  // composition's "}", and a colon between the word and that "{".
  struct Track {
    std::size_t at;
    std::size_t open;
  };
  std::vector<Track> tracks;
  ForwardFind brace(range, "{");
  ForwardFind colon(range, ":");
  for (std::size_t at = range.find(kWord, body->open + 1); at != std::string_view::npos;
       at = range.find(kWord, at + 1)) {
    const std::size_t after = at + kWord.size();
    const std::size_t open = brace.next(after);
    if (open == std::string_view::npos) break;  // no later occurrence has one either
    if (colon.next(after) < open) tracks.push_back({at, open});
  }
  std::vector<std::size_t> opens;
  opens.reserve(tracks.size());
  for (const Track& track : tracks) opens.push_back(track.open);
  const std::vector<std::optional<std::size_t>> closes = matching_braces(source, opens);
  // The search goes on after each track found, so nothing inside a track
  // (a nested "instrument " in a comment) is taken for another.
  std::optional<BraceSpan> last;
  std::size_t scan = body->open + 1;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    if (tracks[i].at < scan) continue;
    const auto& close = closes[i];
    if (!close || *close >= body->close) continue;
    last = BraceSpan{tracks[i].open, *close};
    scan = *close + 1;
  }
  return last;
}

}  // namespace tonvel_ui::core
