#pragma once
// What a preparation tells its caller about the program it made.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tonvel_runtime/plan/strip_id.hpp"

namespace tonvel_runtime::plan {

struct EffectInfo {
  std::string name;
  // The effect's parameter names, in descriptor order.
  std::vector<std::string> params;
  // Samples, as the effect reported it.
  std::uint32_t latency = 0;
};

struct StripInfo {
  // The track's or bus's name, or "Master".
  std::string name;
  // The strip's effect nodes in processing order.
  std::vector<EffectInfo> effects;
  // Parameter names of the track's engine; empty for buses, the master and
  // models without a descriptor.
  std::vector<std::string> params;
  std::optional<std::string> model;
  StripId strip;
};

struct ProgramInfo {
  // In the order of the prepared program's strips.
  std::vector<StripInfo> strips;
  std::uint64_t end_samples = 0;
  std::uint64_t nodes = 0;
  std::uint64_t buffers = 0;
  std::uint64_t events = 0;
  std::uint64_t lanes = 0;
  // The preparation's own estimate of the memory it holds.
  std::uint64_t estimated_bytes = 0;
  std::uint32_t sample_rate = 0;
  std::uint32_t latency = 0;
};

// A buffer that holds one strip's signal on its way into the master.
struct StemTap {
  StripId strip;
  // The graph's total latency where the stem is taken.
  std::uint32_t latency = 0;
  std::uint32_t buffer = 0;
};

}  // namespace tonvel_runtime::plan
