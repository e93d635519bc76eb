#pragma once
// Where the documentation workspace is in the manual: the chapter shown,
// the heading it scrolls to, and the chapters to go back and forward to.
// A value with the workspace's rules; the view only shows it and writes the
// last chapter after every move that succeeds.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_ui/core/manual/manual.hpp"

namespace tonvel_ui::core {

// The chapter a workspace opens with: the launch key's chapter when one is
// given, else the remembered one; an id the manual lacks (the empty one
// too) opens the first chapter; none for a manual without chapters.
std::optional<std::string> doc_opening_chapter(const Manual& manual, const std::optional<std::string>& launch,
                                               std::string_view last_chapter);

struct DocNavigation {
  std::optional<std::string> current;
  std::optional<std::string> anchor;
  // Most recent last.
  std::vector<std::string> back;
  std::vector<std::string> forward;

  // Shows chapter `id` at `anchor` (none: its top). Nothing changes for an
  // id the manual lacks, and then it returns false. History is kept only
  // when asked, with a chapter shown that differs from the target; keeping
  // it empties the forward stack.
  bool go(const Manual& manual, std::string_view id, std::optional<std::string> anchor, bool record);
  // The chapter `offset` places from the one shown, in the manual's order,
  // with history; nothing at either end (no wrapping).
  bool step(const Manual& manual, int offset);
  // Back and Forward move the shown chapter onto the other stack and open
  // the chapter taken off theirs at its top; nothing with an empty stack.
  bool go_back(const Manual& manual);
  bool go_forward(const Manual& manual);

  bool operator==(const DocNavigation&) const = default;
};

// What a clicked link in a chapter does.
struct DocFollow {
  enum class Kind { navigate, open_web, ignore };
  Kind kind = Kind::ignore;
  ManualLinkTarget target;  // navigate
  bool operator==(const DocFollow&) const = default;
};

// A manual page navigates; text beginning exactly "http:" or "https:" opens
// in the browser (the scheme is compared as written: "HTTPS:" is ignored);
// anything else ("mailto:", "file:", another scheme) is ignored.
DocFollow doc_follow(const Manual& manual, const ManualChapter& from, std::string_view target);

}  // namespace tonvel_ui::core
