/*
 * Describes the subtractive synth engine. A constant table of parameter rows, each giving its enum
 * key, dotted name, unit, help text, range and default, is joined with the common envelope rows
 * and checked at compile time. desc() then wraps that table in an EngineDesc with the engine's
 * texts, articulations and named presets. Each preset gives numeric values in one list and,
 * optionally, choice names in a second.
 */
#include "engines/desc_util.hpp"
#include "engines/synth/choices.hpp"
#include "engines/synth.hpp"

namespace tonvel_instruments::engines::synth {

namespace {

using P = Param;

// Names in index order: lowpass, bandpass, highpass. The sample loops in lanes.cpp take the
// filter's low output when type is 0, band at 1 and high otherwise, which is the same order as
// these names.
constexpr std::string_view kFilterType[] = {"lowpass", "bandpass", "highpass"};
// Each num row reads: key, name, unit, a flag, help text, minimum, maximum, default. For example,
// unison runs from 1 to 7 with a default of 1. render_copies_in_lanes refuses voices with fewer
// than two copies, so at the default unison every voice gets a lane of its own in LaneRender.
constexpr auto kParams = join(
    std::array{
        choice(P::Osc1Wave, "osc1.wave", kWaveNames, "saw", "Waveform of oscillator 1."),
        num(P::Osc1Level, "osc1.level", U::Ratio, true, "Level of oscillator 1.", 0, 1, 0.8),
        choice(P::Osc2Wave, "osc2.wave", kWaveNames, "saw", "Waveform of oscillator 2."),
        num(P::Osc2Level, "osc2.level", U::Ratio, true, "Level of oscillator 2.", 0, 1, 0.5),
        num(P::Osc2Detune, "osc2.detune", U::Semitones, true,
            "Tuning of oscillator 2 relative to oscillator 1.", -24, 24, 0.08),
        num(P::PulseWidth, "pulse_width", U::Ratio, true, "Duty cycle of the pulse waveform.", 0.05,
            0.95, 0.5),
        num(P::SubLevel, "sub.level", U::Ratio, true,
            "Level of the sine sub-oscillator one octave below.", 0, 1, 0),
        num(P::NoiseLevel, "noise.level", U::Ratio, true, "Level of white noise.", 0, 1, 0),
        num(P::Unison, "unison", U::Count, false,
            "Number of detuned copies of the oscillators per note.", 1, 7, 1),
        num(P::UnisonDetune, "unison.detune", U::Semitones, false,
            "Total tuning spread of the unison copies.", 0, 1, 0.15),
        num(P::UnisonSpread, "unison.spread", U::Ratio, false,
            "Stereo spread of the unison copies.", 0, 1, 0.7),
        choice(P::FilterType, "filter.type", kFilterType, "lowpass",
               "Filter response (12 dB/octave state-variable)."),
        num(P::FilterCutoff, "filter.cutoff", U::Hertz, true, "Filter cutoff before modulation.",
            20, 20000, 2400),
        num(P::FilterResonance, "filter.resonance", U::Ratio, true,
            "Filter resonance (Q from 0.5 to 20).", 0, 1, 0.2),
        num(P::FilterKeytrack, "filter.keytrack", U::Ratio, false,
            "How much the cutoff follows the note (1 = one octave per octave, around middle C).", 0,
            1, 0.5),
        num(P::FilterEnvAmount, "filter.env_amount", U::Scalar, true,
            "Filter envelope depth in octaves.", -8, 8, 2.5),
        num(P::FilterAttack, "filter.attack", U::Seconds, false, "Filter envelope attack.", 0, 10,
            0.005),
        num(P::FilterDecay, "filter.decay", U::Seconds, false, "Filter envelope decay.", 0, 20,
            0.3),
        num(P::FilterSustain, "filter.sustain", U::Ratio, false, "Filter envelope sustain.", 0, 1,
            0.3),
        num(P::FilterRelease, "filter.release", U::Seconds, false, "Filter envelope release.",
            0.001, 30, 0.3),
        num(P::LfoRate, "lfo.rate", U::Hertz, true, "LFO rate.", 0.01, 40, 5),
        choice(P::LfoShape, "lfo.shape", kLfoShapeNames, "sine", "LFO waveform."),
        num(P::ModLfoPitch, "mod.lfo_pitch", U::Semitones, true, "LFO to pitch (vibrato).", 0, 12,
            0),
        num(P::ModLfoCutoff, "mod.lfo_cutoff", U::Scalar, true, "LFO to filter cutoff, in octaves.",
            0, 4, 0),
        num(P::ModLfoAmp, "mod.lfo_amp", U::Ratio, true, "LFO to amplitude (tremolo).", 0, 1, 0),
        num(P::ModLfoPulseWidth, "mod.lfo_pulse_width", U::Ratio, true, "LFO to pulse width.", 0,
            0.45, 0),
        num(P::ModVelocityCutoff, "mod.velocity_cutoff", U::Scalar, false,
            "Velocity to filter cutoff, in octaves at full velocity.", 0, 4, 1),
        num(P::ModEnvPitch, "mod.env_pitch", U::Semitones, false, "Filter envelope to pitch.", -24,
            24, 0),
        num(P::Glide, "glide", U::Seconds, false, "Portamento time from the previous note.", 0, 2,
            0),
        num(P::Drive, "drive", U::Ratio, true, "Saturation after the filter.", 0, 1, 0),
    },
    common::envelope_rows<P>(false, 0.005, 0.2, 0.7, 0.25));
// Stops the build if kParams fails follows<P>, so an edited or reordered row is caught at compile
// time instead of at run time.
static_assert(follows<P>(kParams));

}  // namespace

// Builds a fresh EngineDesc on each call from the constant rows; nothing here is kept between
// calls.
EngineDesc desc() {
  // The fixed fields go in by position; the last list names four articulations: Normal, Legato,
  // Staccato and Accent.
  EngineDesc d = engine_desc({
      "synth", "Subtractive Synth", "synth",
      "Subtractive synthesis: polyBLEP oscillators, zero-delay-feedback state-variable filter, "
      "ADSR envelopes, LFO, fixed modulation routes",
      "A classic two-oscillator analogue-style synthesiser with unison. The modulation matrix is "
      "the set of `mod.*` routes.",
      12, 120, true, {A::Normal, A::Legato, A::Staccato, A::Accent}});
  // Turns the constant rows into the descriptor's parameter list, including the envelope rows
  // joined into kParams.
  d.params = param_descs(kParams);
  using params::preset;
  // Two worked lane cases. "lead" sets unison 3: on AVX2 (eight lanes), per_chunk is min(4, 8/3) =
  // 2, so a single voice makes one chunk, which is fewer than its 3 copies; those 3 copies fit
  // four lanes, so it goes to render4<1>. "pad" sets unison 5: with only four lanes, 4/5 is 0, so
  // the voice-per-lane loop runs; with eight lanes, the 5 copies go to render8<1>.
  d.presets = {
      preset("lead", "Bright unison saw lead with glide.",
             {{"unison", 3}, {"unison.detune", 0.22}, {"filter.cutoff", 3200},
              {"filter.env_amount", 1.5}, {"glide", 0.04}, {"mod.lfo_pitch", 0.12},
              {"envelope.sustain", 0.8}}),
      preset("pad", "Slow, wide, detuned pad.",
             {{"unison", 5}, {"unison.detune", 0.35}, {"unison.spread", 1}, {"filter.cutoff", 900},
              {"filter.env_amount", 1.2}, {"filter.attack", 1.2}, {"filter.decay", 2},
              {"filter.sustain", 0.7}, {"envelope.attack", 0.8}, {"envelope.decay", 1},
              {"envelope.sustain", 0.85}, {"envelope.release", 1.6}, {"mod.lfo_cutoff", 0.25},
              {"lfo.rate", 0.3}}),
      preset("pluck", "Short filter pluck.",
             {{"filter.cutoff", 500}, {"filter.env_amount", 4.5}, {"filter.decay", 0.16},
              {"filter.sustain", 0}, {"filter.resonance", 0.35}, {"envelope.decay", 0.35},
              {"envelope.sustain", 0}, {"envelope.release", 0.2}, {"osc2.level", 0.3}},
             {{"osc2.wave", "square"}}),
      preset("keys", "Hollow square keys.",
             {{"osc2.level", 0.35}, {"osc2.detune", 12}, {"filter.cutoff", 1500},
              {"filter.env_amount", 2}, {"filter.decay", 0.5}, {"envelope.decay", 0.9},
              {"envelope.sustain", 0.35}},
             {{"osc1.wave", "square"}, {"osc2.wave", "triangle"}}),
      preset("strings", "String-machine ensemble with pulse-width modulation.",
             {{"unison", 3}, {"unison.detune", 0.2}, {"pulse_width", 0.4},
              {"mod.lfo_pulse_width", 0.25}, {"lfo.rate", 0.8}, {"filter.cutoff", 2600},
              {"filter.env_amount", 0.5}, {"envelope.attack", 0.25}, {"envelope.sustain", 0.9},
              {"envelope.release", 0.6}},
             {{"osc1.wave", "pulse"}, {"osc2.wave", "saw"}}),
      preset("sync_brass", "Brassy filter swell.",
             {{"filter.cutoff", 400}, {"filter.env_amount", 3.2}, {"filter.attack", 0.08},
              {"filter.decay", 0.4}, {"filter.sustain", 0.55}, {"envelope.attack", 0.03},
              {"osc2.detune", 0.12}, {"drive", 0.2}}),
      preset("wobble", "Square bass with tempo-free LFO filter wobble.",
             {{"sub.level", 0.6}, {"filter.cutoff", 300}, {"filter.resonance", 0.55},
              {"mod.lfo_cutoff", 2.5}, {"lfo.rate", 4}, {"filter.env_amount", 0}, {"drive", 0.4},
              {"osc2.level", 0}},
             {{"osc1.wave", "square"}, {"lfo.shape", "triangle"}}),
  };
  // Handed back by value, so each caller owns its descriptor.
  return d;
}

}  // namespace tonvel_instruments::engines::synth
