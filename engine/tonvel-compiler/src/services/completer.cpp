/*
 * Sets up one completion query from the indexed tokens and the cursor context, runs the
 * word-triggered cases, falls back to the general ones, and collects items. The constructor
 * derives the last one or two words before the prefix, which the cases use to decide what to
 * offer.
 */
#include "services/completer.hpp"

#include <algorithm>

#include "services/tokens.hpp"

namespace tonvel_compiler::services::detail {

Completer::Completer(const tonvel_ir::registry::Registry& registry, const Indexed& indexed,
                     const Context& context, std::uint32_t offset)
    : registry_(registry),
      indexed_(indexed),
      tokens_(indexed.tokens()),
      ctx_(context),
      offset_(offset),
      n_(context.tokens_before),
      last_(n_ > 0 ? &tokens_[n_ - 1] : nullptr),
      ls_(context.at_statement_start) {
  // p1_ and p2_ stay empty when those tokens are missing or are not identifiers; with "a b" before
  // the prefix, p2_ is "a" and p1_ is "b".
  if (last_ && is_ident(*last_)) p1_ = last_->text();
  if (n_ >= 2 && is_ident(tokens_[n_ - 2])) p2_ = tokens_[n_ - 2].text();
}

std::vector<Completion> Completer::run() {
  // General cases run only when no word-triggered case applied, even if that case added nothing.
  if (!word_case()) general_cases();
  return std::move(items_);
}

const tonvel_ir::registry::EngineDesc* Completer::model_engine() const {
  // Only an instrument block with a model line names an engine.
  if (ctx_.block.kind != BlockKind::Instrument || !ctx_.block.model) return nullptr;
  return registry_.engine(*ctx_.block.model);
}

const tonvel_lexer::Token* Completer::token(std::size_t i) const {
  // Out-of-range indices give null instead of reading past the tokens.
  return i < tokens_.size() ? &tokens_[i] : nullptr;
}

void Completer::add(std::string_view label, std::string_view kind, std::string_view detail) {
  // The inserted text defaults to the label.
  add(label, kind, detail, std::string(label));
}

void Completer::add(std::string_view label, std::string_view kind, std::string_view detail,
                    std::string insert) {
  items_.push_back(Completion{std::string(label), kind, std::string(detail), std::move(insert)});
}

}  // namespace tonvel_compiler::services::detail
