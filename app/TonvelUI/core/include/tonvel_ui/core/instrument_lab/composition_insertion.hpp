#pragma once
// Putting the lab's instrument definition into the document's main source:
// refused when the source already names an instrument of that name, else
// placed just before the first composition, or at the end when there is
// none.

#include <expected>
#include <string>
#include <string_view>

namespace tonvel_ui::core {

// Whether "instrument", white space, `name`, optional white space and ":" or
// "{" occur anywhere in the text: a definition of that name, or a track
// named so.
bool names_instrument(std::string_view text, std::string_view name);

// The main source with `definition` and a line feed inserted at the start
// of the first line that begins with "composition" and white space;
// without one, appended after one line feed when the text ends with one and
// after two when it does not. The error is the message that refuses a
// duplicate; the text is then left alone.
[[nodiscard]] std::expected<std::string, std::string> insert_definition(
    std::string_view main_text, std::string_view name, std::string_view definition);

}  // namespace tonvel_ui::core
