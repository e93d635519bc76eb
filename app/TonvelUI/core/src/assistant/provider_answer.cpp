#include "tonvel_ui/core/assistant/provider_answer.hpp"

#include <fmt/format.h>

#include <charconv>
#include <optional>
#include <system_error>
#include <vector>

#include "assistant/json_reading.hpp"
#include "tonvel_base/utf8.hpp"
#include "tonvel_ui/core/unicode_text.hpp"

namespace tonvel_ui::core {
namespace {

using tonvel_base::JsonKind;

// How much of the JSON reader's own message a refusal repeats: the message
// quotes the token it stopped at, which the server chose.
constexpr std::size_t kReaderMessageCharacters = 200;

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whether `token` is a JSON number whose value lies beyond the range of a
// double: the JSON reader refuses the whole text over it. A number too
// small to tell from zero reads as zero, as the reader has it.
bool overflows(std::string_view token) {
  // The grammar: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
  std::size_t i = 0;
  if (i < token.size() && token[i] == '-') ++i;
  const std::size_t int_start = i;
  while (i < token.size() && is_digit(token[i])) ++i;
  const std::size_t int_digits = i - int_start;
  if (int_digits == 0 || (int_digits > 1 && token[int_start] == '0')) return false;
  std::size_t frac_start = i;
  std::size_t frac_digits = 0;
  if (i < token.size() && token[i] == '.') {
    frac_start = ++i;
    while (i < token.size() && is_digit(token[i])) ++i;
    frac_digits = i - frac_start;
    if (frac_digits == 0) return false;
  }
  // The exponent saturates: a billion is past every double either way.
  constexpr long long kExponentBound = 1'000'000'000;
  long long exponent = 0;
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
    const std::size_t exp_start = i;
    while (i < token.size() && is_digit(token[i])) {
      if (exponent < kExponentBound) exponent = exponent * 10 + (token[i] - '0');
      ++i;
    }
    if (i == exp_start) return false;
    if (negative) exponent = -exponent;
  }
  if (i != token.size()) return false;
  double value = 0;
  const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
  if (error != std::errc::result_out_of_range) return false;
  // Out of range either way: too large when the first significant digit
  // stands at a positive power of ten, too small otherwise.
  long long magnitude = 0;
  if (token[int_start] != '0') {
    magnitude = static_cast<long long>(int_digits) - 1 + exponent;
  } else {
    std::size_t k = 0;
    while (k < frac_digits && token[frac_start + k] == '0') ++k;
    if (k == frac_digits) return false;
    magnitude = exponent - static_cast<long long>(k) - 1;
  }
  return magnitude > 0;
}

// What one pass over the text finds before the JSON reader sees it.
struct TextScan {
  // Byte ranges of the numbers beyond the range of a double.
  std::vector<std::pair<std::size_t, std::size_t>> out_of_range;
  // Containers nest deeper than kMaxJSONDepth.
  bool too_deep = false;
  // The text ends inside a string or an open container.
  bool open_at_end = false;
};

TextScan scan_text(std::string_view text) {
  TextScan scan;
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        in_string = true;
        break;
      case '[':
      case '{':
        if (++depth > kMaxJSONDepth) {
          scan.too_deep = true;
          return scan;
        }
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default:
        if (c == '-' || is_digit(c)) {
          std::size_t end = i + 1;
          while (end < text.size() && (is_digit(text[end]) || text[end] == '.' || text[end] == 'e' ||
                                       text[end] == 'E' || text[end] == '+' || text[end] == '-')) {
            ++end;
          }
          if (overflows(text.substr(i, end - i))) scan.out_of_range.emplace_back(i, end);
          i = end - 1;
        }
        break;
    }
  }
  scan.open_at_end = in_string || depth > 0;
  return scan;
}

// The text with each out-of-range number replaced by the string that
// stands for one.
std::string with_numbers_replaced(std::string_view text,
                                  const std::vector<std::pair<std::size_t, std::size_t>>& ranges) {
  std::string out;
  out.reserve(text.size() + ranges.size() * (kOutOfRangeNumberText.size() + 2));
  std::size_t from = 0;
  for (const auto& [start, end] : ranges) {
    out.append(text.substr(from, start - from));
    out.append("\"").append(kOutOfRangeNumberText).append("\"");
    from = end;
  }
  out.append(text.substr(from));
  return out;
}

// JSONValue::from, with the stand-ins of out-of-range numbers as null.
JSONValue kept_value(tonvel_base::JsonValue v, bool& out_of_range) {
  switch (v.kind()) {
    case JsonKind::String:
      if (v.text() == kOutOfRangeNumberText) {
        out_of_range = true;
        return JSONValue();
      }
      return JSONValue(v.text());
    case JsonKind::Array: {
      JSONValue::Array elements;
      elements.reserve(v.size());
      for (tonvel_base::JsonValue element : v.children()) elements.push_back(kept_value(element, out_of_range));
      return JSONValue(std::move(elements));
    }
    case JsonKind::Object: {
      JSONValue::Object members;
      for (tonvel_base::JsonValue member : v.children()) {
        members.insert_or_assign(std::string(member.key()), kept_value(member, out_of_range));
      }
      return JSONValue(std::move(members));
    }
    default:
      return JSONValue::from(v);
  }
}

}  // namespace

JSONValue AnswerDocument::keep(tonvel_base::JsonValue value, bool* out_of_range) const {
  if (!out_of_range_numbers_) return JSONValue::from(value);
  bool found = false;
  JSONValue kept = kept_value(value, found);
  if (out_of_range != nullptr) *out_of_range = found;
  return kept;
}

std::expected<AnswerDocument, std::string> read_answer_json(std::string_view text) {
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return std::unexpected("it is empty");
  if (const std::optional<std::size_t> bad = tonvel_base::first_invalid_utf8(text)) {
    return std::unexpected(fmt::format("it is not valid UTF-8 (the first bad byte is at offset {})", *bad));
  }
  const TextScan scan = scan_text(text);
  if (scan.too_deep) return std::unexpected(fmt::format("it nests deeper than {} levels", kMaxJSONDepth));
  auto document = scan.out_of_range.empty()
                      ? tonvel_base::JsonDocument::parse(text)
                      : tonvel_base::JsonDocument::parse(with_numbers_replaced(text, scan.out_of_range));
  if (!document) {
    if (scan.open_at_end) return std::unexpected("it was cut off before its end");
    return std::unexpected("it is not JSON (" + shortened(document.error(), kReaderMessageCharacters) + ")");
  }
  return AnswerDocument(std::move(*document), !scan.out_of_range.empty());
}

std::expected<AnswerDocument, std::string> read_answer_object(std::string_view body) {
  auto answer = read_answer_json(body);
  if (answer && answer->root().kind() != JsonKind::Object) return std::unexpected("it is not a JSON object");
  return answer;
}

void bound_reply(AssistantReply& reply, bool out_of_range_numbers) {
  const std::size_t kept = character_prefix_size(reply.text, kMaxAnswerCharacters);
  const bool cut = kept < reply.text.size();
  if (cut) {
    // A new string: the cut one would keep the whole answer's memory.
    std::string text(reply.text, 0, kept);
    text.append(kAnswerCutNote);
    reply.text = std::move(text);
  }
  if (cut || out_of_range_numbers) reply.raw.reset();
}

void finish_reply(AssistantReply& reply, const AnswerDocument& document, std::string_view input_key,
                  std::string_view output_key) {
  const tonvel_base::JsonValue answer = document.root();
  reply.input_tokens = usage_count(answer, input_key);
  reply.output_tokens = usage_count(answer, output_key);
  reply.model = json_string_member(answer, "model").value_or("");
  bound_reply(reply, document.has_out_of_range_numbers());
}

}  // namespace tonvel_ui::core
