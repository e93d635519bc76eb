#pragma once
// The fixed word lists completion proposes.

#include <span>
#include <string_view>

#include "tonvel_compiler/services/context.hpp"

namespace tonvel_compiler::services::detail {

// A word and its one-line description.
struct Word {
  std::string_view label;
  std::string_view detail;
};

// The statement keywords of a block, in the order they are offered.
std::span<const std::string_view> statement_keywords(BlockKind block);

// The tonics offered after `key`.
std::span<const std::string_view> tonics();

// Members of `note` inside a patch graph.
std::span<const Word> note_members();

// Members of list and pitch values.
std::span<const Word> value_members();

// The nine articulation names, in the order of their numbers.
std::span<const std::string_view> articulations();

// The words after `play` or `chord` that change the note itself.
std::span<const std::string_view> play_modifiers();

// Words of expressions offered last.
std::span<const std::string_view> expression_keywords();

}  // namespace tonvel_compiler::services::detail
