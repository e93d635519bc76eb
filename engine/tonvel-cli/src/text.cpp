/*
 * Helpers for the tool's output text: repair of invalid UTF-8, padding whose width is counted in
 * characters by count_chars, a count with a plural noun, and a strict reader of unsigned decimals.
 */
#include "text.hpp"

#include <fmt/format.h>

#include <charconv>

#include "tonvel_base/utf8.hpp"

namespace tonvel_cli {

using tonvel_base::count_chars;

std::string lossy_utf8(std::string_view bytes) { return tonvel_base::replace_invalid_utf8(bytes); }

std::string pad_right(std::string_view text, std::size_t width) {
  std::string out(text);
  std::size_t chars = count_chars(text);
  if (chars < width) out.append(width - chars, ' ');
  return out;
}

std::string pad_left(std::string_view text, std::size_t width) {
  std::size_t chars = count_chars(text);
  std::string out(chars < width ? width - chars : 0, ' ');
  out += text;
  return out;
}

std::string counted(std::uint64_t count, std::string_view noun) {
  return fmt::format("{} {}{}", count, noun, count == 1 ? "" : "s");
}

std::optional<std::uint64_t> read_unsigned(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // A lone "+" becomes empty and is refused; "12x" leaves ptr at the 'x' and "+-1" fails in
  // from_chars, so both give nothing; overflow gives result_out_of_range and is refused too.
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace tonvel_cli
