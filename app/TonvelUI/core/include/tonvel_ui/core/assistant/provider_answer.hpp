#pragma once
// A provider's answer read as JSON, and the bounds on what of it is kept.
// The bytes come from a server the user named, which may be broken or
// hostile: every refusal says what was wrong with them, and nothing an
// answer holds can make the application keep or show it without bound.
//
// A number beyond the range of a double (1e999) is no reason to throw the
// whole answer away: it reads as null, and whatever held it (a tool call's
// input) is told so and refused on its own.

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "tonvel_base/json_read.hpp"
#include "tonvel_ui/core/assistant/conversation.hpp"
#include "tonvel_ui/core/json_value.hpp"

namespace tonvel_ui::core {

// One JSON text of an answer, read.
class AnswerDocument {
 public:
  tonvel_base::JsonValue root() const { return document_.root(); }
  // Whether the text held a number out of range anywhere.
  bool has_out_of_range_numbers() const { return out_of_range_numbers_; }
  // A value of the document as the application keeps it (JSONValue::from),
  // each out-of-range number in it as null; `out_of_range`, when given, is
  // set when there was one.
  JSONValue keep(tonvel_base::JsonValue value, bool* out_of_range = nullptr) const;

 private:
  friend std::expected<AnswerDocument, std::string> read_answer_json(std::string_view text);
  AnswerDocument(tonvel_base::JsonDocument document, bool out_of_range_numbers)
      : document_(std::move(document)), out_of_range_numbers_(out_of_range_numbers) {}

  tonvel_base::JsonDocument document_;
  bool out_of_range_numbers_;
};

// Any JSON text (a bare scalar allowed), or what is wrong with it:
// "it is empty", "it is not valid UTF-8 (the first bad byte is at offset
// N)", "it nests deeper than 512 levels", "it was cut off before its end",
// "it is not JSON (" + the reader's message + ")".
[[nodiscard]] std::expected<AnswerDocument, std::string> read_answer_json(std::string_view text);

// A whole answer, which must also be an object ("it is not a JSON
// object").
[[nodiscard]] std::expected<AnswerDocument, std::string> read_answer_object(std::string_view body);

// The text of a tool call whose input held an out-of-range number.
inline constexpr std::string_view kOutOfRangeNumberRefusal = "a number in the input is out of range";

// The most characters of an answer's text that are kept: far above what a
// model writes under the clients' output limits (16000 tokens), far below
// what the transport accepts (64 MiB), so that no answer can make the
// conversation hold or draw megabytes.
inline constexpr std::size_t kMaxAnswerCharacters = 64000;
// What ends a text cut at that bound.
inline constexpr std::string_view kAnswerCutNote = "\n\n[The answer was cut here: it was longer than 64000 characters.]";

// Bounds a reply as read: its text is cut at kMaxAnswerCharacters with the
// note. A reply that was cut, or whose answer held an out-of-range number,
// loses its `raw` content, so that what goes back to the provider is
// rebuilt from the text and the calls as they were kept.
void bound_reply(AssistantReply& reply, bool out_of_range_numbers);
// Ends the reading of a reply: the tokens of its "usage", under the
// provider's names for the counts in and out (0 for a count it lacks or
// gives as no whole number), and its "model"; then bounds it.
void finish_reply(AssistantReply& reply, const AnswerDocument& document, std::string_view input_key,
                  std::string_view output_key);

// The most characters of a text chosen by the server (a tool's name, an
// error's type or message) that are repeated to the user or sent back.
inline constexpr std::size_t kMaxEchoedNameCharacters = 100;
inline constexpr std::size_t kMaxEchoedMessageCharacters = 1000;

}  // namespace tonvel_ui::core
