/*
 * Chooses the chapter a manual opens on, moves a DocNavigation between chapters with back and
 * forward stacks, and decides what following a link does. go is the one place that sets current
 * and anchor. step and the history moves both reach the chapter through it: step records the
 * chapter it leaves, and the history moves do not. A move only happens after go finds the chapter
 * in the manual, so a failed move leaves current, anchor and both stacks as they were.
 */
#include "tonvel_ui/core/documentation/doc_navigation.hpp"

#include <algorithm>

namespace tonvel_ui::core {

std::optional<std::string> doc_opening_chapter(const Manual& manual, const std::optional<std::string>& launch,
                                               std::string_view last_chapter) {
  // A launch chapter, when given, is looked up in place of the last chapter even if it names
  // nothing. A missing launch chapter then falls to the first chapter, not to the last one read:
  // launch "x" unknown with last "intro" known gives the first chapter.
  const std::string_view wanted = launch ? std::string_view(*launch) : last_chapter;
  if (auto chapter = manual.chapter(wanted)) return chapter->id;
  if (manual.chapters().empty()) return std::nullopt;
  return manual.chapters().front().id;
}

bool DocNavigation::go(const Manual& manual, std::string_view id, std::optional<std::string> at, bool record) {
  if (!manual.chapter(id)) return false;
  // Only a recorded move to a different chapter pushes the old one and drops the forward stack.
  // Going again to the shown chapter, for example for a new anchor, leaves the history untouched.
  if (record && current && *current != id) {
    back.push_back(*current);
    forward.clear();
  }
  current = std::string(id);
  // A nullopt anchor clears any anchor left from the previous chapter.
  anchor = std::move(at);
  return true;
}

bool DocNavigation::step(const Manual& manual, int offset) {
  if (!current) return false;
  const auto& chapters = manual.chapters();
  const auto it = std::ranges::find(chapters, *current, &ManualChapter::id);
  // If the shown chapter is no longer in the manual, there is no position to step from.
  if (it == chapters.end()) return false;
  // Worked in long long, so offset -1 at index 0 gives -1 and is refused rather than wrapping
  // around as a size_t would.
  const auto position = static_cast<long long>(it - chapters.begin()) + offset;
  if (position < 0 || position >= static_cast<long long>(chapters.size())) return false;
  return go(manual, chapters[static_cast<std::size_t>(position)].id, std::nullopt, true);
}

namespace {

// Takes the last id off `from`, puts the shown chapter on `to`, shows it.
bool doc_history_move(DocNavigation& nav, const Manual& manual, std::vector<std::string>& from,
                      std::vector<std::string>& to) {
  if (from.empty()) return false;
  std::string id = std::move(from.back());
  from.pop_back();
  if (nav.current) to.push_back(*nav.current);
  // Not recorded: the id has already moved between the stacks by hand, and recording would push it
  // twice and clear the forward stack.
  if (!nav.go(manual, id, std::nullopt, false)) {
    // A chapter gone from the manual: the stacks stay as they were.
    if (nav.current) to.pop_back();
    from.push_back(std::move(id));
    return false;
  }
  return true;
}

}  // namespace

bool DocNavigation::go_back(const Manual& manual) { return doc_history_move(*this, manual, back, forward); }
bool DocNavigation::go_forward(const Manual& manual) { return doc_history_move(*this, manual, forward, back); }

DocFollow doc_follow(const Manual& manual, const ManualChapter& from, std::string_view target) {
  // The manual's resolution is tried first, so a target it resolves is navigated even when it
  // begins with "http:". An unresolved web target opens with an empty string, and anything else
  // gives a default DocFollow.
  if (auto resolved = manual.resolve(target, from)) return {DocFollow::Kind::navigate, std::move(*resolved)};
  if (target.starts_with("http:") || target.starts_with("https:")) return {DocFollow::Kind::open_web, {}};
  return {};
}

}  // namespace tonvel_ui::core
