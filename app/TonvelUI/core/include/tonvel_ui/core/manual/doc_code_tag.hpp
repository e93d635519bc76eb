#pragma once
// The tag of a manual code block: what its fence's info string promises
// ("tonvel", then optionally ", error=CODE", ", warning=CODE", ", fragment",
// ", fragment=composition" or ", module=a.b"), and the complete program a
// fragment becomes when it is wrapped for compiling.

#include <optional>
#include <string>
#include <string_view>

namespace tonvel_ui::core {

struct DocCodeTag {
  enum class Kind {
    expected_error,    // must fail with the diagnostic code in `value`
    expected_warning,  // compiles with the warning code in `value`; runs like a program
    module,            // a module named `value` that other blocks import
    program,
    track_fragment,        // statements inside an instrument block
    composition_fragment,  // statements inside a composition block
  };
  Kind kind = Kind::program;
  std::string value;

  // The tag of a fence's info string (already trimmed); none when the block
  // is not an example in the music language.
  static std::optional<DocCodeTag> parse(std::string_view info);

  // Programs, fragments and expected warnings may be rendered and played.
  bool is_playable() const;

  // The complete program for the block's text: fragments wrapped into a
  // composition (and an instrument), anything else ending in a line break.
  std::string program(std::string_view text) const;

  bool operator==(const DocCodeTag&) const = default;
};

// The file name (without extension) an example opened as a document gets
// from its title: every character that is neither a letter, a number nor a
// space turned into "-", then trimmed; "Example" when nothing is left.
std::string example_base_name(std::string_view title);

}  // namespace tonvel_ui::core
