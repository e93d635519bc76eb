/*
 * Declares every patch node kind as constexpr rows: its name, title, category, doc, output rate
 * and ports. Each port carries a slot, unit, default, range, and whether only a constant may feed
 * it. compile_node fills node.inputs by a port's position in its table. The static asserts keep
 * that position equal to the slot enum, keep the kind rows equal to the Kind enum, and keep the
 * port count within kMaxPorts. node_kinds exposes the table, find_kind maps a kind name to its
 * row, and patch_node_registry copies the rows into registry descriptors that own their strings.
 */
#include "tonvel_instruments/patch/node_kinds.hpp"

#include <iterator>

#include "patch/lfo_shapes.hpp"
#include "tonvel_dsp/params/param_table.hpp"

namespace tonvel_instruments::patch {

namespace {

using tonvel_ir::registry::ParamUnit;
using tonvel_ir::registry::Rate;
using U = ParamUnit;

// Shared by every port made with freq(). A default of 0 is what compile_node turns into following
// the note.
constexpr std::string_view kFreqDoc = "Frequency in Hz. 0 (the default) follows the note, pitch bend included.";
constexpr std::string_view kAmpDoc = "Output amplitude.";
constexpr std::string_view kInDoc = "Input signal.";
constexpr std::string_view kPmDoc = "Phase modulation in radians.";

// The ports several kinds share, at the slot each kind gives them.
constexpr PortSpec freq(size_t slot) { return {slot, "freq", U::Hertz, 0, 0, 24000, false, kFreqDoc}; }
// Shared amp port: default 1, range [-16, 16].
constexpr PortSpec amp(size_t slot) { return {slot, "amp", U::Scalar, 1, -16, 16, false, kAmpDoc}; }
// Shared in port: default 0, range [-1000, 1000]. Clip declares its own wider in port.
constexpr PortSpec in(size_t slot) { return {slot, "in", U::Scalar, 0, -1000, 1000, false, kInDoc}; }

// Sine ports in slot order: freq, pm (radians, ±100), amp.
constexpr PortSpec kSinePorts[] = {freq(port::Sine::Freq), {port::Sine::Pm, "pm", U::Scalar, 0, -100, 100, false, kPmDoc}, amp(port::Sine::Amp)};
constexpr PortSpec kOscPorts[] = {freq(port::Osc::Freq), amp(port::Osc::Amp)};
// Pulse width is limited to [0.02, 0.98] with a default of 0.5.
constexpr PortSpec kPulsePorts[] = {freq(port::Pulse::Freq), {port::Pulse::Width, "width", U::Ratio, 0.5, 0.02, 0.98, false, "Duty cycle."}, amp(port::Pulse::Amp)};
constexpr PortSpec kNoisePorts[] = {amp(port::Noise::Amp)};
// shape is constant_only, and its 0 to 2 selects one of the three tables the Patch constructor
// builds.
constexpr PortSpec kWavetablePorts[] = {
    freq(port::Wavetable::Freq),
    {port::Wavetable::Shape, "shape", U::Count, 0, 0, 2, true, "Table: 0 sawtooth (1/n), 1 square (odd 1/n), 2 soft (1/n^2)."},
    amp(port::Wavetable::Amp)};
// The fm operator runs at freq × ratio, with ratio in [0, 64] and feedback in [0, 6] radians.
constexpr PortSpec kFmPorts[] = {
    freq(port::Fm::Freq),
    {port::Fm::Ratio, "ratio", U::Scalar, 1, 0, 64, false, "Frequency multiplier."},
    {port::Fm::Pm, "pm", U::Scalar, 0, -100, 100, false, kPmDoc},
    {port::Fm::Feedback, "feedback", U::Scalar, 0, 0, 6, false, "Self-modulation in radians."},
    amp(port::Fm::Amp)};
// The gate default of -1 is a negative constant, so compile_node makes it follow the note's gate.
// Release has a floor of 0.001 s, while the other times may be 0.
constexpr PortSpec kAdsrPorts[] = {
    {port::Adsr::Gate, "gate", U::Scalar, -1, -1, 1, false,
     "Opens above 0.5. A negative constant (the default) follows the note's gate."},
    {port::Adsr::Attack, "attack", U::Seconds, 0.01, 0, 20, false, "Attack time."},
    {port::Adsr::Decay, "decay", U::Seconds, 0.1, 0, 20, false, "Decay time (60 dB)."},
    {port::Adsr::Sustain, "sustain", U::Ratio, 0.7, 0, 1, false, "Sustain level."},
    {port::Adsr::Release, "release", U::Seconds, 0.2, 0.001, 30, false, "Release time (60 dB)."}};
// shape is constant_only, with a maximum of kLastLfoPortShape, which is 4 for the five rows of
// kLfoPortShapes.
constexpr PortSpec kLfoPorts[] = {
    {port::Lfo::Rate, "rate", U::Hertz, 5, 0, 200, false, "Rate."},
    {port::Lfo::Shape, "shape", U::Count, 0, 0, kLastLfoPortShape, true,
     "0 sine, 1 triangle, 2 rising saw, 3 square, 4 sample and hold."},
    {port::Lfo::Amp, "amp", U::Scalar, 1, -100000, 100000, false, kAmpDoc}};
// Low-pass and high-pass share these three ports and have no mode slot. Q defaults to 0.707.
constexpr PortSpec kPassPorts[] = {
    in(port::Filter::In),
    {port::Filter::Cutoff, "cutoff", U::Hertz, 1000, 5, 24000, false, "Cutoff frequency."},
    {port::Filter::Q, "q", U::Scalar, 0.707, 0.3, 40, false, "Resonance (Q)."}};
// Same ports as kPassPorts, except that Q defaults to 2.
constexpr PortSpec kBandpassPorts[] = {
    in(port::Filter::In),
    {port::Filter::Cutoff, "cutoff", U::Hertz, 1000, 5, 24000, false, "Centre frequency."},
    {port::Filter::Q, "q", U::Scalar, 2, 0.3, 40, false, "Resonance (Q)."}};
// The only filter with a mode. Mode is constant_only, in [0, 3].
constexpr PortSpec kSvfPorts[] = {
    in(port::Filter::In),
    {port::Filter::Cutoff, "cutoff", U::Hertz, 1000, 5, 24000, false, "Cutoff frequency."},
    {port::Filter::Q, "q", U::Scalar, 0.707, 0.3, 40, false, "Resonance (Q)."},
    {port::Filter::Mode, "mode", U::Count, 0, 0, 3, true, "0 low-pass, 1 band-pass, 2 high-pass, 3 notch."}};
// db ranges from -120 to +36.
constexpr PortSpec kGainPorts[] = {in(port::Gain::In), {port::Gain::Db, "db", U::Decibel, 0, -120, 36, false, "Gain in dB."}};
// Shared by add and sub. With b defaulting to 0, an unconnected b passes a through.
constexpr PortSpec kAddPorts[] = {
    {port::Math::A, "a", U::Scalar, 0, -1000000, 1000000, false, "First operand."},
    {port::Math::B, "b", U::Scalar, 0, -1000000, 1000000, false, "Second operand."}};
// b defaults to 1, so an unconnected b passes a through unchanged.
constexpr PortSpec kMulPorts[] = {
    {port::Math::A, "a", U::Scalar, 0, -1000000, 1000000, false, "First operand."},
    {port::Math::B, "b", U::Scalar, 1, -1000000, 1000000, false, "Second operand."}};
// t defaults to 0.5, the equal mix of a and b.
constexpr PortSpec kMixPorts[] = {
    {port::Mix::A, "a", U::Scalar, 0, -1000000, 1000000, false, "Signal at t = 0."},
    {port::Mix::B, "b", U::Scalar, 0, -1000000, 1000000, false, "Signal at t = 1."},
    {port::Mix::T, "t", U::Ratio, 0.5, 0, 1, false, "Crossfade position."}};
// max is constant_only and sets the memory per voice; time ranges over [0, 4] s and feedback over
// ±0.999.
constexpr PortSpec kDelayPorts[] = {
    in(port::Delay::In),
    {port::Delay::Time, "time", U::Seconds, 0.01, 0, 4, false, "Delay time; at least one sample, at most `max`."},
    {port::Delay::Feedback, "feedback", U::Scalar, 0, -0.999, 0.999, false, "Internal feedback gain."},
    {port::Delay::Max, "max", U::Seconds, 1, 0.001, 4, true, "Memory reserved per voice, in seconds."}};
// drive defaults to 1, range [0, 100].
constexpr PortSpec kSaturatePorts[] = {in(port::Saturate::In), {port::Saturate::Drive, "drive", U::Scalar, 1, 0, 100, false, "Input gain before the curve."}};
// Clip declares its own in port, with a range of ±1e6 rather than the shared ±1000.
constexpr PortSpec kClipPorts[] = {
    {port::Clip::In, "in", U::Scalar, 0, -1000000, 1000000, false, kInDoc},
    {port::Clip::Lo, "lo", U::Scalar, -1, -1000000, 1000000, false, "Lower bound."},
    {port::Clip::Hi, "hi", U::Scalar, 1, -1000000, 1000000, false, "Upper bound."}};
// freq uses the shared port, so a modal node at 0 follows the note.
constexpr PortSpec kModalPorts[] = {
    in(port::Modal::In),
    freq(port::Modal::Freq),
    {port::Modal::Decay, "decay", U::Seconds, 0.5, 0.001, 60, false, "Decay time of the mode (60 dB)."},
    {port::Modal::Gain, "gain", U::Scalar, 1, -1000, 1000, false, "Output gain."}};

// One row per kind, in Kind enum order, which rows_follow_kinds checks. Sub reuses kAddPorts and
// several oscillators share kOscPorts.
constexpr KindSpec kKinds[] = {
    {Kind::Sine, "sine", "Sine", "source", "Sine oscillator with a phase-modulation input.", kSinePorts, Rate::Audio},
    {Kind::Saw, "saw", "Sawtooth", "source", "Band-limited (polyBLEP) sawtooth.", kOscPorts, Rate::Audio},
    {Kind::Square, "square", "Square", "source", "Band-limited (polyBLEP) square.", kOscPorts, Rate::Audio},
    {Kind::Pulse, "pulse", "Pulse", "source", "Band-limited pulse with variable width, DC removed.", kPulsePorts, Rate::Audio},
    {Kind::Triangle, "triangle", "Triangle", "source", "Band-limited (polyBLAMP) triangle.", kOscPorts, Rate::Audio},
    {Kind::Noise, "noise", "White Noise", "source", "Uniform white noise, seeded per note.", kNoisePorts, Rate::Audio},
    {Kind::Pink, "pink", "Pink Noise", "source", "Pink (-3 dB/octave) noise, seeded per note.", kNoisePorts, Rate::Audio},
    {Kind::Wavetable, "wavetable", "Wavetable", "source", "Alias-free mip-mapped wavetable oscillator.", kWavetablePorts,
     Rate::Audio},
    {Kind::Fm, "fm", "FM Operator", "source",
     "Sine operator at `freq * ratio` with phase modulation and self-feedback.", kFmPorts, Rate::Audio},
    {Kind::Adsr, "adsr", "ADSR Envelope", "envelope",
     "Envelope from 0 to 1. Times are read at note start and every 32 samples.", kAdsrPorts,
     Rate::Control},
    {Kind::Lfo, "lfo", "LFO", "modulator", "Low-frequency oscillator in [-amp, amp], restarted at each note.",
     kLfoPorts, Rate::Control},
    {Kind::Lowpass, "lowpass", "Low-pass", "filter", "12 dB/octave state-variable low-pass.", kPassPorts, Rate::Audio},
    {Kind::Highpass, "highpass", "High-pass", "filter", "12 dB/octave state-variable high-pass.", kPassPorts, Rate::Audio},
    {Kind::Bandpass, "bandpass", "Band-pass", "filter", "State-variable band-pass (peak gain Q).", kBandpassPorts,
     Rate::Audio},
    {Kind::Svf, "svf", "State-Variable Filter", "filter", "State-variable filter with a selectable response.",
     kSvfPorts, Rate::Audio},
    {Kind::Gain, "gain", "Gain", "math", "Scales the input by a level in decibels.", kGainPorts, Rate::Audio},
    {Kind::Add, "add", "Add", "math", "a + b.", kAddPorts, Rate::Audio},
    {Kind::Sub, "sub", "Subtract", "math", "a - b.", kAddPorts, Rate::Audio},
    {Kind::Mul, "mul", "Multiply", "math", "a * b (amplitude modulation, envelopes, scaling).", kMulPorts,
     Rate::Audio},
    {Kind::Mix, "mix", "Crossfade", "math", "a (1 - t) + b t.", kMixPorts, Rate::Audio},
    {Kind::Delay, "delay", "Delay", "delay",
     "Interpolated delay line with internal feedback. The only node whose `in` may read a later "
     "node: a feedback loop must pass through it.",
     kDelayPorts, Rate::Audio},
    {Kind::Saturate, "saturate", "Saturate", "shaper",
     "tanh(drive * in): soft saturation, bounded to [-1, 1]. Not oversampled.", kSaturatePorts,
     Rate::Audio},
    {Kind::Clip, "clip", "Clip", "shaper", "Hard limits the input to [lo, hi].", kClipPorts, Rate::Audio},
    {Kind::Modal, "modal", "Modal Resonator", "resonator",
     "Two-pole resonator with unit peak gain: one mode of a vibrating body.", kModalPorts,
     Rate::Audio},
};

// Each port table names its slots in order, none missing (filters other
// than the svf have no mode).
using tonvel_dsp::params::in_id_order;
// Each table must list slots 0 up to its enum's Count, in order and with none missing.
static_assert(in_id_order<PortSpec>(kSinePorts, port::Sine::Count));
static_assert(in_id_order<PortSpec>(kOscPorts, port::Osc::Count));
static_assert(in_id_order<PortSpec>(kPulsePorts, port::Pulse::Count));
static_assert(in_id_order<PortSpec>(kNoisePorts, port::Noise::Count));
static_assert(in_id_order<PortSpec>(kWavetablePorts, port::Wavetable::Count));
static_assert(in_id_order<PortSpec>(kFmPorts, port::Fm::Count));
static_assert(in_id_order<PortSpec>(kAdsrPorts, port::Adsr::Count));
static_assert(in_id_order<PortSpec>(kLfoPorts, port::Lfo::Count));
// Low-pass, high-pass and band-pass are checked only up to Mode, so their slots In, Cutoff and Q
// are 0 to 2.
static_assert(in_id_order<PortSpec>(kPassPorts, port::Filter::Mode));
static_assert(in_id_order<PortSpec>(kBandpassPorts, port::Filter::Mode));
static_assert(in_id_order<PortSpec>(kSvfPorts, port::Filter::Count));
static_assert(in_id_order<PortSpec>(kGainPorts, port::Gain::Count));
static_assert(in_id_order<PortSpec>(kAddPorts, port::Math::Count));
static_assert(in_id_order<PortSpec>(kMulPorts, port::Math::Count));
static_assert(in_id_order<PortSpec>(kMixPorts, port::Mix::Count));
static_assert(in_id_order<PortSpec>(kDelayPorts, port::Delay::Count));
static_assert(in_id_order<PortSpec>(kSaturatePorts, port::Saturate::Count));
static_assert(in_id_order<PortSpec>(kClipPorts, port::Clip::Count));
static_assert(in_id_order<PortSpec>(kModalPorts, port::Modal::Count));

// The lfo's shape port documents the shapes it selects.
static_assert(tonvel_dsp::params::documents_choices(kLfoPorts[port::Lfo::Shape].doc,
                                                    kLfoPortShapes));

// One row per kind, in enum order.
constexpr bool rows_follow_kinds() {
  // Checks that the table has exactly kKindCount rows, that each row's id equals its position, and
  // that no row has more ports than kMaxPorts.
  if (std::size(kKinds) != kKindCount) return false;
  for (size_t i = 0; i < kKindCount; ++i) {
    if (static_cast<size_t>(kKinds[i].id) != i) return false;
    if (kKinds[i].ports.size() > kMaxPorts) return false;
  }
  return true;
}
static_assert(rows_follow_kinds());

}  // namespace

// Fixed-extent view of the whole kind table, in Kind enum order.
std::span<const KindSpec, kKindCount> node_kinds() { return kKinds; }

// Linear search over kind names. It returns the row index, which equals the Kind value, or -1 for
// an unknown name.
int find_kind(std::string_view name) {
  for (size_t i = 0; i < kKindCount; ++i) {
    if (kKinds[i].kind == name) return static_cast<int>(i);
  }
  return -1;
}

// Builds one descriptor per kind in table order, copying every string_view into a std::string so
// the result owns its text.
std::vector<tonvel_ir::registry::PatchNodeDesc> patch_node_registry() {
  std::vector<tonvel_ir::registry::PatchNodeDesc> out;
  out.reserve(kKindCount);
  for (const KindSpec& k : kKinds) {
    tonvel_ir::registry::PatchNodeDesc d;
    d.kind = std::string(k.kind);
    d.title = std::string(k.title);
    d.category = std::string(k.category);
    d.doc = std::string(k.doc);
    d.output_rate = k.output_rate;
    // Ports keep their table order; the slot field is not copied.
    for (const PortSpec& p : k.ports) {
      d.ports.push_back(tonvel_ir::registry::PortDesc{
          .name = std::string(p.name),
          .unit = p.unit,
          .default_value = p.default_value,
          .min = p.min,
          .max = p.max,
          .constant_only = p.constant_only,
          .doc = std::string(p.doc),
      });
    }
    out.push_back(std::move(d));
  }
  return out;
}

}  // namespace tonvel_instruments::patch
