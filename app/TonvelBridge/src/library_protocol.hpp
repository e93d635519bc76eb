#pragma once
// The parts of the library services that decide something on their own,
// apart from the calls, so they can be driven with any answer.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "tonvel_bridge/answer.hpp"
#include "tonvel_bridge/library.hpp"
#include "tonvel_bridge/tonvel_error.hpp"

namespace tonvel_bridge::library_protocol {

// Tokens the first highlight call has room for: 4096 × 3 words, 48 KiB,
// enough for the texts the editor restyles as one types, so they take one
// call.
inline constexpr std::size_t kHighlightCapacity = 4096;

[[nodiscard]] std::expected<void, TonvelError> check_abi(std::uint32_t found);

// The source of an import answer, or the failure it reports.
[[nodiscard]] std::expected<std::string, TonvelError> imported_source(Answer answer);

// The tokens of `call(triples, capacity)` (the library's highlight: writes
// at most `capacity` (start, length, class) triples and returns the full
// count), asked again with room for all of them when the first buffer was
// too small.
template <typename Call>
std::vector<SyntaxToken> highlight_tokens(Call&& call) {
  std::vector<std::uint32_t> triples(kHighlightCapacity * 3);
  std::size_t count = call(triples.data(), kHighlightCapacity);
  if (count > kHighlightCapacity) {
    triples.assign(count * 3, 0);
    count = std::min(count, call(triples.data(), count));
  }
  std::vector<SyntaxToken> tokens;
  tokens.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    tokens.push_back(SyntaxToken{triples[3 * i], triples[3 * i + 1],
                                 syntax_class_from_raw(triples[3 * i + 2]).value_or(SyntaxClass::Identifier)});
  }
  return tokens;
}

}  // namespace tonvel_bridge::library_protocol
