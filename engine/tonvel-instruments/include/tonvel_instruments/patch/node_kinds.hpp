#pragma once
// The catalogue of patch-node kinds: the building blocks of a patch
// instrument's graph, with their ports. A kind's position in the catalogue
// is its kind index in the compiled program, and a port's position is its
// input slot.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "tonvel_ir/registry.hpp"

namespace tonvel_instruments::patch {

// Every kind has at most this many ports.
inline constexpr size_t kMaxPorts = 5;

enum class Kind : uint8_t {
  Sine, Saw, Square, Pulse, Triangle, Noise, Pink, Wavetable, Fm, Adsr, Lfo, Lowpass, Highpass,
  Bandpass, Svf, Gain, Add, Sub, Mul, Mix, Delay, Saturate, Clip, Modal,
};

inline constexpr size_t kKindCount = 24;

struct PortSpec {
  std::string_view name;
  tonvel_ir::registry::ParamUnit unit;
  double default_value, min, max;
  bool constant_only;
  std::string_view doc;
};

struct KindSpec {
  std::string_view kind, title, category, doc;
  std::span<const PortSpec> ports;
  tonvel_ir::registry::Rate output_rate;
};

// The catalogue, in kind-index order.
std::span<const KindSpec, kKindCount> node_kinds();

// The kind index of a name (exact, case-sensitive), or -1.
int find_kind(std::string_view name);

// The catalogue as registry records, built anew on each call.
std::vector<tonvel_ir::registry::PatchNodeDesc> patch_node_registry();

}  // namespace tonvel_instruments::patch
