#pragma once
// Small helpers for engine tests: building an instrument from a model and
// parameters, rendering it in runtime-sized blocks, and hashing the result.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <memory>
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

// Renders a copy of `voice` in one call and another copy in the given
// pieces, one call each: the engine's block-wise passes must hand their
// state on exactly, so both give the same samples bit for bit and the same
// final result.
template <typename E>
void expect_pieces_render_as_one(const E& engine, const typename E::Voice& voice,
                                 std::initializer_list<size_t> pieces, const std::string& what) {
  size_t frames = 0;
  for (size_t p : pieces) frames += p;
  auto whole = voice;
  auto split = voice;
  Stereo a{std::vector<float>(frames), std::vector<float>(frames)};
  Stereo b{std::vector<float>(frames), std::vector<float>(frames)};
  const bool whole_ok = engine.render(whole, std::span(a.left), std::span(a.right));
  bool split_ok = false;
  size_t at = 0;
  for (size_t p : pieces) {
    split_ok = engine.render(split, std::span(b.left).subspan(at, p),
                             std::span(b.right).subspan(at, p));
    at += p;
  }
  EXPECT_EQ(whole_ok, split_ok) << what;
  for (size_t i = 0; i < frames; ++i) {
    ASSERT_EQ(std::bit_cast<uint32_t>(a.left[i]), std::bit_cast<uint32_t>(b.left[i]))
        << what << " frame " << i;
    ASSERT_EQ(std::bit_cast<uint32_t>(a.right[i]), std::bit_cast<uint32_t>(b.right[i]))
        << what << " frame " << i;
  }
}

// Renders the first `count` of `together` in one render_voices call and
// each of the same voices of `alone` by itself: voices that share SIMD
// lanes must each give what they give alone, bit for bit, with the same
// result. Both sets of voices move on by `frames`.
template <typename E>
void expect_together_renders_as_alone(const E& engine, std::vector<typename E::Voice>& together,
                                      std::vector<typename E::Voice>& alone, size_t count,
                                      size_t frames, const std::string& what) {
  std::vector<std::vector<float>> out(2 * count, std::vector<float>(frames, 99.0f));
  std::vector<typename E::Voice*> voices;
  std::vector<float*> lefts, rights;
  for (size_t k = 0; k < count; ++k) {
    voices.push_back(&together[k]);
    lefts.push_back(out[2 * k].data());
    rights.push_back(out[2 * k + 1].data());
  }
  const auto ok = std::make_unique<bool[]>(count);
  engine.render_voices(voices, lefts, rights, frames, std::span(ok.get(), count));
  for (size_t k = 0; k < count; ++k) {
    std::vector<float> l(frames), r(frames);
    EXPECT_EQ(ok[k], engine.render(alone[k], l, r)) << what << " voice " << k;
    for (size_t i = 0; i < frames; ++i) {
      ASSERT_EQ(std::bit_cast<uint32_t>(out[2 * k][i]), std::bit_cast<uint32_t>(l[i]))
          << what << " voice " << k << " frame " << i;
      ASSERT_EQ(std::bit_cast<uint32_t>(out[2 * k + 1][i]), std::bit_cast<uint32_t>(r[i]))
          << what << " voice " << k << " frame " << i;
    }
  }
}

inline float peak(const std::vector<float>& x) {
  float p = 0.0f;
  for (float v : x) p = std::max(p, std::fabs(v));
  return p;
}

}  // namespace tonvel_instruments::testing
