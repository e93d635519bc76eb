/*
 * Answers a completion request: it indexes the text, clamps the offset, derives the cursor
 * context, runs the completer, then filters the items by the typed word. The filter folds only
 * ASCII letters and keeps the first item of each label, in generation order.
 */
#include <string>
#include <unordered_set>

#include "services/completer.hpp"
#include "services/tokens.hpp"
#include "tonvel_compiler/services/services.hpp"

namespace tonvel_compiler::services {
namespace {

// Only A–Z are folded. Any other byte, including parts of UTF-8 characters, must match exactly.
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool starts_with_ignoring_ascii_case(std::string_view label, std::string_view prefix) {
  // Example: "Pl" matches "play" and "PLAY". An empty prefix matches every label.
  if (label.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (ascii_lower(label[i]) != ascii_lower(prefix[i])) return false;
  }
  return true;
}

// Keeps the items that match the typed prefix, each label once (the first
// wins); the order of generation is kept.
std::vector<Completion> filtered(std::vector<Completion> items, std::string_view prefix) {
  std::vector<Completion> out;
  std::unordered_set<std::string> seen;
  for (auto& item : items) {
    if (!starts_with_ignoring_ascii_case(item.label, prefix)) continue;
    if (!seen.insert(item.label).second) continue;
    out.push_back(std::move(item));
  }
  return out;
}

}  // namespace

std::vector<Completion> Services::completions(
    std::string_view path, std::string_view text, std::uint32_t offset,
    tonvel_semantics::modules::SourceLoader& loader) const {
  // `held` keeps the shared index alive for the whole call, while `indexed` refers into it.
  const std::shared_ptr<const Indexed> held = index(path, text, loader);
  const Indexed& indexed = *held;
  const std::uint32_t clamped = detail::clamp_offset(text, offset);
  const Context ctx = context(text, indexed.tokens(), clamped);
  detail::Completer completer(registry(), indexed, ctx, clamped);
  return filtered(completer.run(), ctx.prefix);
}

}  // namespace tonvel_compiler::services
