#pragma once
// The sentences the instrument lab reports through its message line, in one
// place so that the model and its tests use the same words.

#include <string>
#include <string_view>

namespace tonvel_ui::core::lab_text {

inline constexpr std::string_view kDoesNotCompile =
    "The instrument does not compile yet; fix the problems listed under the source.";
inline constexpr std::string_view kEngineTaken =
    "Another document is using the audio engine and this one cannot take it (its composition has errors). "
    "Fix them, or audition from the other window.";
inline constexpr std::string_view kTooLarge = "The file is too large to be an instrument definition.";
inline constexpr std::string_view kNoDefinition = "The file contains no instrument definition.";
inline constexpr std::string_view kDefinitionDoesNotCompile = "The definition does not compile.";
inline constexpr std::string_view kUnreadableProgram = "The compiled definition could not be read.";
inline constexpr std::string_view kNotRendered = "The test note could not be rendered.";

// "The composition already defines an instrument named Lute. Rename this one first."
std::string already_defined(std::string_view name);
// "Saved lute.tonvelinstrument."
std::string saved(std::string_view file_name);
// "Saved in the project as instruments/Lute.tonvelinstrument. Save the document to write it to disk."
std::string saved_in_project(std::string_view path);
// "Opened lute.tonvelinstrument."
std::string opened(std::string_view file_name);
// "Inserted Lute into main.tonvel. Use it with: instrument part: Lute { … }"
std::string inserted(std::string_view name, std::string_view main_file_name);
// Every word (split at white space) with its first character upper-case
// and the rest lower-case: "physical models" → "Physical Models".
std::string capitalized(std::string_view text);
// A compile that is not ok, by its first diagnostic: "E0001: message".
std::string diagnostic_line(std::string_view code, std::string_view message);

}  // namespace tonvel_ui::core::lab_text
