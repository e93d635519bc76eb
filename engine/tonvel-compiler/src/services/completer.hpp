#pragma once
// One completion query in progress: the cursor's context, the tokens around
// it and the items found so far. The word-triggered cases (what the last
// word asks for) are tried first; when none applies the general cases run
// by block and position.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "tonvel_compiler/services/completion.hpp"
#include "tonvel_compiler/services/context.hpp"
#include "tonvel_compiler/services/services.hpp"

namespace tonvel_compiler::services::detail {

class Completer {
 public:
  Completer(const tonvel_ir::registry::Registry& registry, const Indexed& indexed,
            const Context& context, std::uint32_t offset);

  // Runs the cases; the items are not filtered yet.
  std::vector<Completion> run();

 private:
  // True when a word-triggered case applied (it may have found nothing).
  bool word_case();
  void general_cases();

  void member_items();
  void bus_items();
  void type_items();
  bool annotation_colon() const;
  void statement_items();
  void argument_items();
  void expression_items();
  void definition_items();

  // The engine named by the enclosing instrument block's model line.
  const tonvel_ir::registry::EngineDesc* model_engine() const;
  const tonvel_lexer::Token* token(std::size_t i) const;

  void add(std::string_view label, std::string_view kind, std::string_view detail);
  void add(std::string_view label, std::string_view kind, std::string_view detail,
           std::string insert);

  const tonvel_ir::registry::Registry& registry_;
  const Indexed& indexed_;
  const std::vector<tonvel_lexer::Token>& tokens_;
  const Context& ctx_;
  std::uint32_t offset_;
  std::size_t n_;                       // tokens before the prefix
  const tonvel_lexer::Token* last_;     // the last of them
  std::optional<std::string_view> p1_;  // the last of them, when a word
  std::optional<std::string_view> p2_;  // the one before, when a word
  bool ls_;                             // the prefix begins a statement
  std::vector<Completion> items_;
};

}  // namespace tonvel_compiler::services::detail
