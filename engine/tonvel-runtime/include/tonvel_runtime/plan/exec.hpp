#pragma once
// The prepared nodes: what each node of the mixing graph runs, with every
// object and delay line it needs already made.

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "tonvel_dsp/effect.hpp"
#include "tonvel_dsp/effects/limiter_core.hpp"
#include "tonvel_instruments/instrument.hpp"
#include "tonvel_runtime/plan/asset.hpp"

namespace tonvel_runtime::plan {

// Frames of every buffer: blocks never exceed it.
inline constexpr std::size_t kBlockFrames = 64;

struct StereoBuffer {
  float left[kBlockFrames] = {};
  float right[kBlockFrames] = {};
};

// One clip of an audio track, in samples at the engine's rate.
struct ClipExec {
  AssetPtr asset;
  std::uint64_t start = 0;
  // First asset frame played.
  std::uint64_t offset = 0;
  // Frames played.
  std::uint64_t length = 0;
  std::uint64_t fade_in = 0;
  std::uint64_t fade_out = 0;
  float gain = 1.0f;
};

// An insert effect with its dry path: the dry signal is delayed by the
// effect's latency so that it lines up with the wet one.
struct EffectExec {
  tonvel_dsp::effect::EffectPtr effect;
  std::vector<float> dry_left;
  std::vector<float> dry_right;
  std::uint32_t latency = 0;
  // Write position of the dry lines.
  std::uint32_t position = 0;
  // The mix moves from current to target over one block.
  float mix_current = 0.0f;
  float mix_target = 0.0f;
  // Nominal dry/wet mix, 0 to 1.
  float mix = 1.0f;
  bool bypass = false;
};

struct InstrumentExec {
  tonvel_instruments::instrument::InstrumentPtr instrument;
};

struct ClipsExec {
  std::vector<ClipExec> clips;
};

struct FaderExec {
  // Index into the program's strips.
  std::uint32_t strip = 0;
};

struct SendExec {
  // Linear.
  float gain = 1.0f;
};

// Adds the node's inputs.
struct SumExec {};

struct DelayExec {
  std::vector<float> left;
  std::vector<float> right;
  std::uint32_t position = 0;
};

struct LimiterExec {
  std::unique_ptr<tonvel_dsp::effects::limiter_core::LimiterCore> limiter;
};

// The mix; its buffer is the source's.
struct OutputExec {};

using Exec = std::variant<InstrumentExec, ClipsExec, EffectExec, FaderExec, SendExec, SumExec,
                          DelayExec, LimiterExec, OutputExec>;

struct Node {
  Exec exec;
  // Buffers of the nodes with an edge into this one, by ascending node id.
  std::vector<std::uint32_t> inputs;
  std::uint32_t output = 0;
};

}  // namespace tonvel_runtime::plan
