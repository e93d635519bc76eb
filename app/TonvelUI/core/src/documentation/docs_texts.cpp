#include "tonvel_ui/core/documentation/docs_texts.hpp"

#include <fmt/format.h>

namespace tonvel_ui::core::docs_texts {

// Gives the message shown in place of a chapter that cannot be shown. An unreadable file, or any
// value outside the listed cases, gets no message.
std::optional<std::string> chapter_refusal(ChapterTextError error) {
  switch (error) {
    case ChapterTextError::too_large:
      // Shifting right by 20 turns the byte limit into whole MiB, rounded down.
      return fmt::format("This chapter is not shown: its file is larger than {} MiB.", Manual::kMaxChapterBytes >> 20);
    case ChapterTextError::not_utf8: return std::string("This chapter is not shown: its file is not UTF-8 text.");
    case ChapterTextError::unreadable: return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace tonvel_ui::core::docs_texts
