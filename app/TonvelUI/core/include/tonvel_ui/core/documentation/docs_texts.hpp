#pragma once
// What the documentation workspace says when the manual or one of its
// chapters cannot be shown.

#include <optional>
#include <string>
#include <string_view>

#include "tonvel_ui/core/manual/manual.hpp"

namespace tonvel_ui::core::docs_texts {

// The title over the reason when the manual is there but its manifest
// cannot be read or decoded (a missing manual has an empty state of its
// own).
inline constexpr std::string_view kManualNotOpened = "The manual could not be opened";

// The note a chapter's page shows in place of a chapter it refuses: one
// over the size bound or not UTF-8. None for a file that cannot be read,
// whose page stays empty.
std::optional<std::string> chapter_refusal(ChapterTextError error);

}  // namespace tonvel_ui::core::docs_texts
