#pragma once
// Hashing of the bridge's value records, member by member in declaration
// order: numbers as floating-point values (0 and -0 hash alike), lists
// element by element with their length, optional members by presence and
// then value, maps entry by entry in key order, nested records by their own
// hash. A record opts in by declaring `std::size_t hash_value(const R&)` in
// this namespace; std::hash<R> then calls it, so records can key the
// application's hash tables.

#include <concepts>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace tonvel_bridge {

namespace hash_detail {
template <typename T>
inline constexpr bool kIsVector = false;
template <typename T>
inline constexpr bool kIsVector<std::vector<T>> = true;
template <typename T>
inline constexpr bool kIsOptional = false;
template <typename T>
inline constexpr bool kIsOptional<std::optional<T>> = true;
template <typename T>
inline constexpr bool kIsMap = false;
template <typename K, typename V>
inline constexpr bool kIsMap<std::map<K, V>> = true;
}  // namespace hash_detail

// Folds `h` into `seed` (the 64-bit golden-ratio combine).
inline void hash_mix(std::size_t& seed, std::size_t h) {
  seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

template <typename T>
void hash_into(std::size_t& seed, const T& value) {
  using namespace hash_detail;
  if constexpr (std::is_floating_point_v<T>) {
    // + 0.0 turns -0 into 0, so the two equal zeros hash alike.
    hash_mix(seed, std::hash<double>{}(static_cast<double>(value) + 0.0));
  } else if constexpr (kIsVector<T>) {
    hash_mix(seed, value.size());
    for (const auto& element : value) hash_into(seed, element);
  } else if constexpr (kIsOptional<T>) {
    hash_mix(seed, value.has_value());
    if (value) hash_into(seed, *value);
  } else if constexpr (kIsMap<T>) {
    hash_mix(seed, value.size());
    for (const auto& [key, mapped] : value) {
      hash_into(seed, key);
      hash_into(seed, mapped);
    }
  } else {
    hash_mix(seed, std::hash<T>{}(value));
  }
}

// The hash of a record whose members all hash as they are: each folded in,
// in the order given, from seed 0. It is the whole body of such a
// record's hash_value.
template <typename... Members>
std::size_t hash_members(const Members&... members) {
  std::size_t seed = 0;
  (hash_into(seed, members), ...);
  return seed;
}

// A record with a hash_value of its own.
template <typename T>
concept HashableRecord = requires(const T& record) {
  { hash_value(record) } -> std::same_as<std::size_t>;
};

}  // namespace tonvel_bridge

template <tonvel_bridge::HashableRecord T>
struct std::hash<T> {
  std::size_t operator()(const T& record) const noexcept { return hash_value(record); }
};
