#pragma once
// Small helpers for engine tests: building an instrument from a model and
// parameters, rendering it in runtime-sized blocks, and hashing the result.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tonvel_instruments/engine_registry.hpp"
#include "poly.hpp"

namespace tonvel_instruments::testing {

inline tonvel_ir::music::InstrumentSpec make_spec(std::string model, tonvel_ir::music::ParamMap params = {}) {
  return tonvel_ir::music::InstrumentSpec{
      .name = "inst", .model = std::move(model), .params = std::move(params), .patch = {}};
}

inline instrument::InstrumentPtr make(const tonvel_ir::music::InstrumentSpec& spec, uint64_t seed = 1,
                                      float rate = 48000.0f, size_t voices = 8) {
  auto made = instrument::create_instrument(spec, 440.0, seed);
  EXPECT_TRUE(made.has_value()) << (made ? "" : made.error());
  if (!made) return nullptr;
  (*made)->prepare(rate, 64, voices);
  return std::move(*made);
}

// The voice manager behind an instrument of engine E.
template <typename E>
poly::Poly<E>& poly_of(instrument::Instrument& inst) {
  return dynamic_cast<poly::Poly<E>&>(inst);
}

struct Stereo {
  std::vector<float> left, right;
};

// Renders `frames` frames in blocks of 64, as the runtime does.
inline Stereo render(instrument::Instrument& inst, size_t frames) {
  Stereo out{std::vector<float>(frames, 0.0f), std::vector<float>(frames, 0.0f)};
  for (size_t at = 0; at < frames; at += 64) {
    const size_t n = std::min<size_t>(64, frames - at);
    inst.process(std::span(out.left).subspan(at, n), std::span(out.right).subspan(at, n));
  }
  return out;
}

// FNV-1a over the bit patterns of both channels.
inline uint64_t hash_of(const Stereo& s) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (const auto* ch : {&s.left, &s.right}) {
    for (float x : *ch) {
      uint32_t bits = std::bit_cast<uint32_t>(x);
      for (int i = 0; i < 4; ++i) {
        h ^= (bits >> (8 * i)) & 0xFFu;
        h *= 0x100000001b3ull;
      }
    }
  }
  return h;
}

inline float peak(const std::vector<float>& x) {
  float p = 0.0f;
  for (float v : x) p = std::max(p, std::fabs(v));
  return p;
}

}  // namespace tonvel_instruments::testing
