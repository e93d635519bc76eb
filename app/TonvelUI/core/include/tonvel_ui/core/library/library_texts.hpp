#pragma once
// The sentences the library workspace reports through its message line and
// the name of its undo step, in one place so that the model, the catalogue
// and their tests use the same words.

#include <string>
#include <string_view>

namespace tonvel_ui::core::library_text {

inline constexpr std::string_view kCopied = "Copied.";
inline constexpr std::string_view kNoPlace = "This source has no place for it (no composition, or no track yet).";
inline constexpr std::string_view kRefused =
    "The compiler did not accept the result, so the source was left unchanged.";
inline constexpr std::string_view kChanged =
    "The main source changed while the insertion was being checked, so it was left unchanged.";
// Follows kNoPlace, kRefused or kChanged.
inline constexpr std::string_view kCopiedInstead = " The code was copied to the clipboard instead.";
inline constexpr std::string_view kOpened = "Opened a copy; the bundled example is not modified.";

// The undo step of an insertion: "Insert Grand Piano".
std::string insert_step(std::string_view item_title);
// "Inserted into tune.tonvel. Undo with Ctrl+Z.": the main source by the
// name it is shown under, and the Undo key as the platform writes it.
std::string inserted(std::string_view file_name, std::string_view undo_key);
// Shown in place of the named instruments when their source is there but
// cannot be read: "The standard library's instruments could not be read
// from “/…/instruments.tonvel”: it is not UTF-8 text. They still compile:
// see the Engines section for what they are built on."
std::string instruments_unreadable(std::string_view path, std::string_view reason);

}  // namespace tonvel_ui::core::library_text
