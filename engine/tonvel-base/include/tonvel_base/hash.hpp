#pragma once
// The key of both compile caches: a 64-bit hash of a list of strings.
//
// SipHash-1-3 with both keys zero, fed with each part's bytes followed by
// one 0xFF byte (no length prefix). The 0xFF cannot occur inside UTF-8 text,
// so it separates the parts unambiguously: ["ab", "c"] and ["a", "bc"] hash
// differently. The value is fixed across runs and machines; the caches still
// compare the full texts on every hit, since an unkeyed hash can be made to
// collide.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

namespace tonvel_base {

std::uint64_t hash_of(std::span<const std::string_view> parts);
std::uint64_t hash_of(std::initializer_list<std::string_view> parts);

}  // namespace tonvel_base
