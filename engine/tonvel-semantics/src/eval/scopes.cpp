// Scopes and frames over one vector of bindings and a key table.

#include "eval/scopes.hpp"

#include <span>
#include <utility>

namespace tonvel_semantics::eval {
namespace {

// Slots of the key table before it first grows.
constexpr uint32_t kInitialHeadBits = 4;

// The key is computed once and the texts are compared only where keys match; an empty span returns
// before the key is computed.
bool has_name(std::span<const Binding> bindings, std::string_view name) {
  if (bindings.empty()) return false;
  const NameKey key = name_key(name);
  for (const Binding& b : bindings) {
    if (b.key == key && b.name == name) return true;
  }
  return false;
}

}  // namespace

// A new scope starts at the current end of waiting_ and owns every waiting binding added after
// this point.
Scope::Scope(ScopeStack& stack)
    : stack_(&stack), first_(static_cast<uint32_t>(stack.waiting_.size())) {}

// Nulling the source's stack means only the destination drops the bindings.
Scope::Scope(Scope&& other) noexcept
    : stack_(std::exchange(other.stack_, nullptr)), first_(other.first_) {}

Scope& Scope::operator=(Scope&& other) noexcept {
  if (this != &other) {
    drop();
    stack_ = std::exchange(other.stack_, nullptr);
    first_ = other.first_;
  }
  return *this;
}

Scope::~Scope() { drop(); }

// Pops back to first_, which also removes the bindings of any scope made after this one; scopes
// are dropped last in, first out.
void Scope::drop() {
  if (stack_ == nullptr) return;
  std::vector<Binding>& waiting = stack_->waiting_;
  while (waiting.size() > first_) waiting.pop_back();
  stack_ = nullptr;
}

bool Scope::contains(std::string_view name) const {
  if (stack_ == nullptr) return false;
  return has_name(std::span<const Binding>(stack_->waiting_).subspan(first_), name);
}

void Scope::add(std::string_view name, Var var) {
  stack_->waiting_.push_back(Binding{name_key(name), name, std::move(var), kNoBinding, 0});
}

// Returns an empty Var when the name is absent; a moved-from binding stays in waiting_ until drop.
Var Scope::take(std::string_view name) {
  const NameKey key = name_key(name);
  for (size_t i = first_; i < stack_->waiting_.size(); ++i) {
    Binding& b = stack_->waiting_[i];
    if (b.key == key && b.name == name) return std::move(b.var);
  }
  return Var{};
}

bool ScopeView::contains(std::string_view name) const { return has_name(bindings_, name); }

// Every initial scope starts at binding 0. The key table starts with 16 slots and shift 60, so
// slot_of uses the top 4 bits of the multiplied key.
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

// take_head may claim a slot and grow the table, so h is obtained before anything is recorded from
// its position.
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
  // The slot is remembered for truncate, which first checks that it still holds this key.
  const auto slot = static_cast<uint32_t>(&h - heads_.data());
  bindings_.push_back(Binding{key, name, std::move(var), h.binding, slot});
  h.binding = index;
}

void ScopeStack::append_names(std::vector<std::string_view>& out) const {
  for (size_t i = frame_.bindings; i < bindings_.size(); ++i) out.push_back(bindings_[i].name);
}

// enter() opens the frame's one scope first; the waiting bindings then move into it, and drop
// clears them from waiting_.
ScopeStack::Frame ScopeStack::enter(Scope&& first) {
  const Frame below = enter();
  if (first.stack_ != nullptr) {
    // The frame's one scope is new and a Scope holds each name once.
    for (size_t i = first.first_; i < waiting_.size(); ++i) {
      Binding& b = waiting_[i];
      bind_new(b.key, b.name, std::move(b.var.value), b.var.constant);
    }
    first.drop();
  }
  return below;
}

ScopeStack::Head& ScopeStack::claim_head(NameKey key) {
  // Grows before an insert that would take more than half the slots: with 16 slots, the ninth key
  // doubles the table to 32.
  if (2 * (taken_ + 1) > heads_.size()) grow_heads();
  const size_t mask = heads_.size() - 1;
  size_t i = slot_of(key);
  while (heads_[i].key != 0) i = (i + 1) & mask;
  heads_[i].key = key;
  ++taken_;
  return heads_[i];
}

void ScopeStack::grow_heads() {
  // Decrementing shift_ makes slot_of use one more top bit. Every key is reinserted by probing, so
  // the slots stored in bindings may go stale, which truncate checks for.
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
