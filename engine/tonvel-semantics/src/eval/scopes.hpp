#pragma once
// The local names of the running code: variables in nested scopes, grouped
// in frames. A frame is what one function or pattern body, one parameter
// default or one top-level constant sees: its own scopes and none of its
// caller's.
//
// Every name use goes through here, so a lookup must not cost a hash of the
// name per scope. All bindings of all frames live in one vector, innermost
// last; a table from a name's key to the innermost binding of that key (each
// binding remembering the one it hides) makes a lookup one probe however
// many scopes and names there are. Entering and leaving scopes and frames,
// and binding the parameters of a call, allocate nothing once the vectors
// have grown.
//
// A binding views its name, not a copy: the names bound are those of the
// syntax tree (declarations, parameters, loop variables), which outlives
// the evaluator and every binding it makes.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tonvel_semantics/value.hpp"

namespace tonvel_semantics::eval {

// The value of a name in a scope.
struct Var {
  value::Value value;
  bool constant = false;
};

// A name's key, never 0. A name of one to seven bytes is its own key (its
// bytes and its length), so equal keys are equal names and no text is
// compared; most names are that short. A longer name's key is a hash with
// the top bit set, and on equal keys the texts decide.
using NameKey = uint64_t;

namespace detail {

inline uint64_t load(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

inline uint64_t load4(const char* p) {
  uint32_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

inline uint64_t byte(const char* p) { return static_cast<unsigned char>(*p); }

}  // namespace detail

inline NameKey name_key(std::string_view name) {
  const char* p = name.data();
  const size_t n = name.size();
  constexpr size_t kLongest = 7;
  if (n - 1 < kLongest) {
    // Byte i at bits 8i, read in two overlapping pieces that put each byte
    // in its place: four bytes from each end, or the first, middle and last
    // byte of a name of up to three.
    const uint64_t k = n >= 4 ? detail::load4(p) | detail::load4(p + n - 4) << (8 * (n - 4))
                              : detail::byte(p) | detail::byte(p + n / 2) << (8 * (n / 2)) |
                                    detail::byte(p + n - 1) << (8 * (n - 1));
    return k | uint64_t{n} << 56;
  }
  // Eight bytes at a time, the last word overlapping the one before.
  constexpr uint64_t kMul = 0x9FB21C651E98DF25ull;
  uint64_t h = n;
  const auto mix = [&](uint64_t w) {
    h = (h ^ w) * kMul;
    h ^= h >> 29;
  };
  for (size_t i = 0; i + 8 < n; i += 8) mix(detail::load(p + i));
  if (n >= 8) mix(detail::load(p + n - 8));
  return h | (uint64_t{1} << 63);
}

// Whether equal keys mean equal names.
inline bool key_is_name(NameKey key) { return (key >> 63) == 0; }

inline constexpr uint32_t kNoBinding = UINT32_MAX;

struct Binding {
  NameKey key = 0;
  std::string_view name;  // outlives the binding (see above)
  Var var;
  // The binding of the same key that this one hides, or kNoBinding.
  uint32_t hidden = kNoBinding;
  // The key's slot in the key table when the binding was made: where a
  // removal looks first (the table may have grown since).
  uint32_t slot = 0;
};

class ScopeStack;

// The bindings of one scope made before it is entered: the parameters of a
// call, bound while the caller's names are still the ones in force. They
// wait on the scope stack, where no lookup sees them, until the stack enters
// them as the first scope of a frame; a Scope destroyed before that drops
// them. Scopes are made and entered (or dropped) last in, first out: the
// arguments of a call may call other functions, whose scopes come and go
// while this one is being filled. A default Scope is empty.
class Scope {
 public:
  Scope() = default;
  // An empty scope waiting on `stack`.
  explicit Scope(ScopeStack& stack);
  Scope(Scope&& other) noexcept;
  Scope& operator=(Scope&& other) noexcept;
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;
  ~Scope();

  bool contains(std::string_view name) const;
  // Adds a name the scope does not hold yet.
  void add(std::string_view name, Var var);
  // The variable of a name the scope holds, moved out.
  Var take(std::string_view name);

 private:
  friend class ScopeStack;
  // Drops its bindings and leaves it empty.
  void drop();

  ScopeStack* stack_ = nullptr;
  uint32_t first_ = 0;  // where its bindings start among the waiting ones
};

// The bindings of one scope on the stack.
class ScopeView {
 public:
  explicit ScopeView(std::span<const Binding> bindings) : bindings_(bindings) {}
  bool contains(std::string_view name) const;

 private:
  std::span<const Binding> bindings_;
};

class ScopeStack {
 public:
  // The outermost frame, holding `scopes` empty scopes.
  explicit ScopeStack(size_t scopes = 0);

  // ---- Scopes of the running frame ----
  void push() { marks_.push_back(static_cast<uint32_t>(bindings_.size())); }
  // Drops the innermost scope and its names; nothing when the running frame
  // has no scope.
  void pop() {
    if (empty()) return;
    if (marks_.back() != bindings_.size()) truncate(marks_.back());
    marks_.pop_back();
  }
  size_t size() const { return marks_.size() - frame_.scopes; }
  bool empty() const { return size() == 0; }
  // The innermost scope; the running frame must have one.
  ScopeView back() const;

  // Binds the name in the innermost scope, replacing the binding of that
  // name the scope already has. Without a scope the value is dropped.
  void declare(std::string_view name, Var var);
  // Binds a name that the innermost scope does not bind yet (the running
  // frame must have a scope): what declare does, without looking for an
  // earlier binding of the name there.
  void bind_new(std::string_view name, value::Value&& value, bool constant) {
    bind_new(name_key(name), name, std::move(value), constant);
  }
  // The innermost binding of the name in the running frame, or null. The
  // pointer holds until the next declaration.
  Var* find(std::string_view name) { return find(name_key(name), name); }
  const Var* find(std::string_view name) const { return find(name_key(name), name); }
  // The names of every scope of the running frame, shadowed ones included.
  void append_names(std::vector<std::string_view>& out) const;

  // ---- Frames ----
  // Where the frame below the running one starts.
  struct Frame {
    uint32_t bindings = 0;
    uint32_t scopes = 0;
  };
  // Sets the running frame's names aside and starts a frame of one empty
  // scope; returns what `leave` needs to go back.
  Frame enter() {
    const Frame below = frame_;
    frame_ = Frame{static_cast<uint32_t>(bindings_.size()), static_cast<uint32_t>(marks_.size())};
    push();
    return below;
  }
  // The same with `first`'s bindings in the scope (and `first` emptied).
  Frame enter(Scope&& first);
  // Ends the running frame (whatever scopes it still has) and makes the one
  // `enter` set aside the running frame again.
  void leave(Frame below) {
    truncate(frame_.bindings);
    marks_.resize(frame_.scopes);
    frame_ = below;
  }

 private:
  // A slot of the key table: the innermost binding of the key, kNoBinding
  // once its last binding is gone. Key 0 marks a free slot.
  struct Head {
    NameKey key = 0;
    uint32_t binding = kNoBinding;
  };

  Var* find(NameKey key, std::string_view name) {
    return const_cast<Var*>(std::as_const(*this).find(key, name));
  }
  const Var* find(NameKey key, std::string_view name) const;
  void declare(NameKey key, std::string_view name, Var var);
  // Removes the bindings from index `size` on, innermost first.
  void truncate(uint32_t size) {
    while (bindings_.size() > size) {
      const Binding& b = bindings_.back();
      // The slot it was made in, unless the table has grown since.
      Head& h = b.slot < heads_.size() && heads_[b.slot].key == b.key ? heads_[b.slot]
                                                                       : take_head(b.key);
      h.binding = b.hidden;
      bindings_.pop_back();
    }
  }
  // Fibonacci hashing: the top bits of the key times 2^64 / phi.
  size_t slot_of(NameKey key) const {
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
  }
  // The slot of the key, taken when the key has none.
  Head& take_head(NameKey key) {
    const size_t mask = heads_.size() - 1;
    for (size_t i = slot_of(key);; i = (i + 1) & mask) {
      Head& h = heads_[i];
      if (h.key == key) return h;
      if (h.key == 0) return claim_head(key);
    }
  }
  // take_head for a key without a slot.
  Head& claim_head(NameKey key);
  void bind_new(NameKey key, std::string_view name, value::Value&& value, bool constant) {
    Head& h = take_head(key);
    const auto index = static_cast<uint32_t>(bindings_.size());
    const auto slot = static_cast<uint32_t>(&h - heads_.data());
    bindings_.emplace_back(key, name, Var{std::move(value), constant}, h.binding, slot);
    h.binding = index;
  }
  void grow_heads();

  friend class Scope;
  std::vector<Binding> bindings_;
  // The bindings of the Scopes not entered yet, oldest first.
  std::vector<Binding> waiting_;
  // The first binding of each scope, outermost first, over all frames.
  std::vector<uint32_t> marks_;
  // Where the running frame starts.
  Frame frame_;
  // Open addressing with linear probing; the size is a power of two, at most
  // half of the slots are taken. A key keeps its slot once taken.
  std::vector<Head> heads_;
  uint32_t taken_ = 0;
  uint32_t shift_ = 0;  // 64 minus the log2 of the table size
};

// Inline: every name use comes here.
inline const Var* ScopeStack::find(NameKey key, std::string_view name) const {
  const size_t mask = heads_.size() - 1;
  for (size_t slot = slot_of(key);; slot = (slot + 1) & mask) {
    const Head& h = heads_[slot];
    if (h.key == 0) return nullptr;
    if (h.key != key) continue;
    // The chain runs from the innermost binding outwards; the running
    // frame's bindings are the ones from frame_.bindings on.
    const bool exact = key_is_name(key);
    for (uint32_t i = h.binding; i != kNoBinding && i >= frame_.bindings;
         i = bindings_[i].hidden) {
      if (exact || bindings_[i].name == name) return &bindings_[i].var;
    }
    return nullptr;
  }
}

}  // namespace tonvel_semantics::eval
