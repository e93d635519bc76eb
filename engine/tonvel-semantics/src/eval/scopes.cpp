// Scopes and frames over one vector of bindings and a key table.

#include "eval/scopes.hpp"

#include <utility>

namespace tonvel_semantics::eval {
namespace {

// Slots of the key table before it first grows.
constexpr uint32_t kInitialHeadBits = 4;

template <typename Range>
bool has_name(const Range& bindings, std::string_view name) {
  const NameKey key = name_key(name);
  for (const Binding& b : bindings) {
    if (b.key == key && b.name == name) return true;
  }
  return false;
}

}  // namespace

bool Scope::contains(std::string_view name) const { return has_name(bindings_, name); }

void Scope::add(std::string_view name, Var var) {
  bindings_.push_back(Binding{name_key(name), std::string(name), std::move(var), kNoBinding});
}

bool ScopeView::contains(std::string_view name) const { return has_name(bindings_, name); }

ScopeStack::ScopeStack(size_t scopes)
    : marks_(scopes, 0),
      heads_(size_t{1} << kInitialHeadBits),
      shift_(64 - kInitialHeadBits) {}

ScopeView ScopeStack::back() const {
  return ScopeView(std::span<const Binding>(bindings_).subspan(marks_.back()));
}

void ScopeStack::declare(std::string_view name, Var var) {
  declare(name_key(name), name, std::move(var));
}

void ScopeStack::declare(NameKey key, std::string_view name, Var var) {
  if (empty()) return;
  const uint32_t scope_start = marks_.back();
  Head& h = take_head(key);
  // The chain of a key runs from the innermost binding outwards, so the
  // innermost scope's bindings of the key come first.
  for (uint32_t i = h.binding; i != kNoBinding && i >= scope_start; i = bindings_[i].hidden) {
    if (bindings_[i].name == name) {
      bindings_[i].var = std::move(var);
      return;
    }
  }
  const auto index = static_cast<uint32_t>(bindings_.size());
  bindings_.push_back(Binding{key, std::string(name), std::move(var), h.binding});
  h.binding = index;
}

void ScopeStack::append_names(std::vector<std::string_view>& out) const {
  for (size_t i = frame_.bindings; i < bindings_.size(); ++i) out.push_back(bindings_[i].name);
}

ScopeStack::Frame ScopeStack::enter(Scope first) {
  const Frame below = frame_;
  frame_ = Frame{static_cast<uint32_t>(bindings_.size()), static_cast<uint32_t>(marks_.size())};
  push();
  for (Binding& b : first.bindings_) declare(b.key, b.name, std::move(b.var));
  return below;
}

void ScopeStack::leave(Frame below) {
  truncate(frame_.bindings);
  marks_.resize(frame_.scopes);
  frame_ = below;
}

void ScopeStack::truncate(uint32_t size) {
  while (bindings_.size() > size) {
    const Binding& b = bindings_.back();
    take_head(b.key).binding = b.hidden;
    bindings_.pop_back();
  }
}

ScopeStack::Head& ScopeStack::take_head(NameKey key) {
  for (;;) {
    const size_t mask = heads_.size() - 1;
    for (size_t i = slot_of(key);; i = (i + 1) & mask) {
      Head& h = heads_[i];
      if (h.key == key) return h;
      if (h.key != 0) continue;
      if (2 * (taken_ + 1) > heads_.size()) break;  // grow, then probe again
      h.key = key;
      ++taken_;
      return h;
    }
    grow_heads();
  }
}

void ScopeStack::grow_heads() {
  std::vector<Head> old = std::exchange(heads_, std::vector<Head>(heads_.size() * 2));
  --shift_;
  const size_t mask = heads_.size() - 1;
  for (const Head& h : old) {
    if (h.key == 0) continue;
    size_t i = slot_of(h.key);
    while (heads_[i].key != 0) i = (i + 1) & mask;
    heads_[i] = h;
  }
}

}  // namespace tonvel_semantics::eval
