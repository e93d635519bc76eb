#pragma once
// Text that came from outside (a source file, a package, a MIDI file),
// made safe to show on a terminal. A terminal acts on control characters:
// an escape sequence in a licence or a track name could retitle the window,
// clear the screen or move the cursor over what the tool printed. Shown
// text keeps every character but those, which are written as the
// language's escape, "\u{1b}", so the user still sees what was there.

#include <cstddef>
#include <string>
#include <string_view>

namespace tonvel_base {

// The C0 controls, DEL and the C1 controls (U+0080 to U+009F).
constexpr bool is_control(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

// Appends one character as shown_text shows it: a control character as
// "\u{…}" (lower-case hexadecimal digits), any other as its UTF-8 bytes.
// Gives how many characters were appended (1, or the escape's length), the
// width it takes in a line of carets.
std::size_t append_shown(std::string& out, char32_t cp);

// The text with every invalid UTF-8 byte replaced by U+FFFD and every
// control character escaped, except the line structure: tabs, line feeds
// and a carriage return directly before a line feed stay.
std::string shown_text(std::string_view text);

}  // namespace tonvel_base
