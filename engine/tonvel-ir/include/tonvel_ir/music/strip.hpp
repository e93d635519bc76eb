#pragma once
// What the strips of a program (tracks, buses, master) share: insert effects,
// sends, outputs and automation lanes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tonvel_ir/diag/span.hpp"
#include "tonvel_ir/music/params.hpp"
#include "tonvel_ir/time/rational.hpp"

namespace tonvel_ir::music {

struct EffectSpec {
  // A registry effect kind.
  std::string kind;
  // One of that effect's registry presets.
  std::optional<std::string> preset;
  ParamMap params;
  // Dry/wet proportion, 0 dry to 1 wet.
  double mix = 1.0;
  bool bypass = false;
  diag::Span span;

  bool operator==(const EffectSpec&) const = default;
};

struct Send {
  // Index into the program's buses.
  std::uint32_t bus = 0;
  double gain_db = 0.0;
  // Taken before the strip's fader when true.
  bool pre_fader = false;

  bool operator==(const Send&) const = default;
};

// Where a strip's signal goes.
struct Output {
  struct ToMaster {
    bool operator==(const ToMaster&) const = default;
  };
  struct ToBus {
    std::uint32_t bus = 0;
    bool operator==(const ToBus&) const = default;
  };

  std::variant<ToMaster, ToBus> value;

  static Output master() { return Output{ToMaster{}}; }
  static Output to_bus(std::uint32_t bus) { return Output{ToBus{bus}}; }

  bool operator==(const Output&) const = default;
};

// How an automation value travels from the previous point to this one.
enum class Curve : std::uint8_t { Step, Linear, Exponential };

// "step", "linear", "exponential".
std::string_view curve_name(Curve curve);

struct AutomationTarget {
  struct Gain {
    bool operator==(const Gain&) const = default;
  };
  struct Pan {
    bool operator==(const Pan&) const = default;
  };
  struct EffectParam {
    // Position of the effect in the strip's effects.
    std::uint32_t index = 0;
    // The parameter's name; "mix" is the effect's dry/wet mix.
    std::string param;
    bool operator==(const EffectParam&) const = default;
  };
  struct InstrumentParam {
    std::string param;
    bool operator==(const InstrumentParam&) const = default;
  };

  std::variant<Gain, Pan, EffectParam, InstrumentParam> value;

  bool operator==(const AutomationTarget&) const = default;
};

struct AutomationPoint {
  time::Rational at;
  double at_sec = 0.0;
  // In the target's unit.
  double value = 0.0;
  Curve curve = Curve::Linear;

  bool operator==(const AutomationPoint&) const = default;
};

struct AutomationLane {
  AutomationTarget target;
  // In time order.
  std::vector<AutomationPoint> points;
  diag::Span span;

  bool operator==(const AutomationLane&) const = default;
};

}  // namespace tonvel_ir::music
