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

// The kinds, in catalogue order; Count is the number of kinds.
enum class Kind : uint8_t {
  Sine, Saw, Square, Pulse, Triangle, Noise, Pink, Wavetable, Fm, Adsr, Lfo, Lowpass, Highpass,
  Bandpass, Svf, Gain, Add, Sub, Mul, Mix, Delay, Saturate, Clip, Modal, Count
};

inline constexpr size_t kKindCount = static_cast<size_t>(Kind::Count);

// The input slots of each family of kinds; each port row of the catalogue
// carries its slot, checked against these when it is compiled.
namespace port {
struct Sine { enum : size_t { Freq, Pm, Amp, Count }; };
struct Osc { enum : size_t { Freq, Amp, Count }; };  // saw, square, triangle
struct Pulse { enum : size_t { Freq, Width, Amp, Count }; };
struct Noise { enum : size_t { Amp, Count }; };  // noise, pink
struct Wavetable { enum : size_t { Freq, Shape, Amp, Count }; };
struct Fm { enum : size_t { Freq, Ratio, Pm, Feedback, Amp, Count }; };
struct Adsr { enum : size_t { Gate, Attack, Decay, Sustain, Release, Count }; };
struct Lfo { enum : size_t { Rate, Shape, Amp, Count }; };
// lowpass, highpass and bandpass have the first three; svf adds the mode.
struct Filter { enum : size_t { In, Cutoff, Q, Mode, Count }; };
struct Gain { enum : size_t { In, Db, Count }; };
struct Math { enum : size_t { A, B, Count }; };  // add, sub, mul
struct Mix { enum : size_t { A, B, T, Count }; };
struct Delay { enum : size_t { In, Time, Feedback, Max, Count }; };
struct Saturate { enum : size_t { In, Drive, Count }; };
struct Clip { enum : size_t { In, Lo, Hi, Count }; };
struct Modal { enum : size_t { In, Freq, Decay, Gain, Count }; };
}  // namespace port

struct PortSpec {
  size_t id;  // the port's input slot, named in its kind's `port` struct
  std::string_view name;
  tonvel_ir::registry::ParamUnit unit;
  double default_value, min, max;
  bool constant_only;
  std::string_view doc;
};

struct KindSpec {
  Kind id;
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
