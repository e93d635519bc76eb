// The pitched standard instruments sound the notes they are asked for: each
// is rendered at every fifth semitone of its engine's playing range (every
// semitone of the upper half for the bowed strings, whose friction can lock
// onto a higher mode of the string at single notes) and the pitch of its output is compared with
// the note.
//
// The pitch is the period YIN finds, on the output upsampled so that a period
// spans at least 100 samples (at 48 kHz a high note's period is a few samples,
// and the estimate between whole lags is then tens of cents off). Where the
// period is not the note by design, the instrument is listed below with the
// reason, and the test instead finds the partial that carries the note in
// the spectrum and checks its frequency.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "instr/resolver.hpp"
#include "instr_fixture.hpp"
#include "real_registry.hpp"
#include "tonvel_dsp/analysis/fft/spectrum.hpp"
#include "tonvel_dsp/analysis/measure/pitch.hpp"
#include "tonvel_dsp/analysis/resample/resampler.hpp"
#include "tonvel_instruments/engine_registry.hpp"

namespace tonvel_semantics::testing {
namespace {

namespace ast = tonvel_parser::ast;
namespace music = tonvel_ir::music;

constexpr float kRate = 48000.0f;
constexpr size_t kBlock = 64;
constexpr double kToleranceCents = 5.0;
// The pitch is read after the attack has settled.
constexpr size_t kWindowStart = 6000;
constexpr double kMinWindow = 1024.0;
// Periods searched: from a tenth of the note's up to a little more than an
// octave below it, so that a string locked onto a harmonic, or a sound whose
// waveform repeats at half the note, is seen as such.
constexpr double kLongestPeriod = 2.1;
constexpr double kShortestPeriod = 0.1;
constexpr double kMinPeriodSamples = 100.0;
// The bowed strings are read at every semitone from here up, where their
// friction locked onto a higher mode of the string at single notes.
constexpr int kBowedEverySemitone = 65;

// Instruments whose waveform does not repeat at the note's period. Their
// spectrum still holds a partial exactly at the note, which is checked.
struct NotePartial {
  std::string_view instrument;
  std::string_view why;
};
constexpr NotePartial kNotePartials[] = {
    {"GrandPiano", "stiff strings: the partials are stretched sharp (more so towards the top), so "
                   "the period YIN fits reads up to 60 cents sharp; the first partial is the note"},
    {"UprightPiano", "stiff strings, more inharmonic than the grand (up to 80 cents by YIN)"},
    {"BrightPiano", "stiff strings, as the grand"},
    {"FeltPiano", "stiff strings, as the grand"},
    {"HonkyTonkPiano", "stiff strings, as the grand"},
    {"JazzOrgan", "the 16' drawbar sounds an octave below the note (the waveform repeats at half "
                  "its frequency); the 8' drawbar is the note"},
    {"FullOrgan", "16' drawbar, as the jazz organ"},
    {"GospelOrgan", "16' drawbar, as the jazz organ"},
    {"CathedralOrgan", "16' foundation, as the jazz organ"},
    {"SubBass", "a sine sub-oscillator an octave below the note"},
    {"ReeseBass", "a sine sub-oscillator an octave below the note, strong enough above note 30 "
                  "for the period to be the sub's"},
    {"WobbleSynth", "a sub-oscillator an octave below under a resonant filter that an LFO sweeps "
                    "across the harmonics: the period changes with the sweep"},
    {"FMBell", "the modulator at 3.5 times the carrier puts sidebands on odd multiples of half "
               "the note, and a second carrier at 2.01 is inharmonic; the carrier at ratio 1 is "
               "the note"},
    {"Glockenspiel", "bar modes at 2.756 and 5.404 times the note, inharmonic"},
    {"Bell", "the hum sits an octave below the strike note and the tierce (1.2) is inharmonic; "
             "the prime at ratio 1 is the note"},
    {"TubularBells", "tube modes stretched sharp (3.01, 4.03, 5.08, 6.15 times the note)"},
    {"GlassHarp", "glass modes at 2.32, 4.25 and 6.63 times the note, inharmonic"},
    {"Whisper", "mostly breath noise: the glottal pulse under it is too weak for a period"},
    {"Woodblock", "a knock of 0.12 s with inharmonic modes (2.57, 4.1)"},
    {"FMMallet", "falls 60 dB in 0.7 s: over the periods of its low notes the level drops too "
                 "far for a period estimate"},
    {"SynthPluck", "falls 60 dB in 0.35 s: over the periods of its low notes the level drops "
                   "too far for a period estimate"},
};

// Parameters held at a fixed value while measuring, with the reason: pitch
// modulation would swing any estimate by more than the tolerance, and
// detuned copies of a sound beat, so that no single period fits them.
struct Held {
  std::string_view instrument;  // empty: every instrument with the parameter
  std::string_view param;
  double value;
  std::string_view why;
};
constexpr Held kHeld[] = {
    {"", "vibrato.depth", 0.0, "vibrato"},
    {"", "mod.lfo_pitch", 0.0, "the synth's LFO vibrato"},
    {"", "unison.detune", 0.0, "the synth's unison copies are spread about the note"},
    {"", "osc2.detune", 0.0, "the synth's second oscillator is tuned a few cents off the first "
                             "(a detune, not an interval: no preset sets it to a whole interval "
                             "but `keys`, held below)"},
    {"SynthKeys", "osc2.detune", 12.0, "its second oscillator plays the octave above"},
    {"HonkyTonkPiano", "unison_detune", 0.0, "deliberately mistuned unisons, 14 cents apart"},
    {"WobbleSynth", "mod.lfo_cutoff", 0.0, "the wobble: the filter's sweep modulates every partial "
                                           "at 4 Hz, and the sidebands crowd the partial at the note"},
    {"SynthStrings", "mod.lfo_pulse_width", 0.0, "pulse-width modulation reshapes the wave within "
                                                 "the window"},
};

// Instruments that die away within a fraction of a second are read from the
// start of the note.
constexpr std::string_view kShort[] = {"Woodblock"};
constexpr size_t kShortWindowStart = 480;

bool listed(std::span<const std::string_view> list, std::string_view name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// Every fifth semitone; for the bowed strings every one from
// kBowedEverySemitone up.
int next_note(int note, bool bowed) {
  if (!bowed || note + 5 < kBowedEverySemitone) return note + 5;
  return note < kBowedEverySemitone ? kBowedEverySemitone : note + 1;
}

const NotePartial* note_partial(std::string_view name) {
  for (const auto& p : kNotePartials)
    if (p.instrument == name) return &p;
  return nullptr;
}

// The instrument held at `note` and mixed to mono, from its start to `frames`.
std::vector<float> render(const music::InstrumentSpec& spec, int note, double hz, size_t frames) {
  auto made = tonvel_instruments::instrument::create_instrument(spec, 440.0, 1);
  EXPECT_TRUE(made.has_value());
  if (!made.has_value()) return {};
  auto& inst = **made;
  inst.prepare(kRate, kBlock, 8);
  inst.note_on({.id = 1,
                .pitch = static_cast<float>(note),
                .freq = static_cast<float>(hz),
                .velocity = 0.8f,
                .articulation = music::Articulation::Normal});
  frames = (frames + kBlock - 1) / kBlock * kBlock;
  std::vector<float> left(frames), right(frames);
  for (size_t at = 0; at < frames; at += kBlock) {
    inst.process(std::span(left).subspan(at, kBlock), std::span(right).subspan(at, kBlock));
  }
  for (size_t i = 0; i < frames; ++i) left[i] += right[i];
  return left;
}

// The rate YIN reads the output at for a note of hz: the output's rate times
// a power of two that makes the note's period 100 to 200 samples long. At the
// output's rate a high note's period is a few samples, and the estimate
// between whole lags is tens of cents off; a low note's period is thousands
// of samples, and the search would cost millions of steps.
int rate_shift(double hz) {
  int k = 0;
  while (k < 4 && std::ldexp(kRate, k) / hz < kMinPeriodSamples) ++k;
  while (k > -4 && std::ldexp(kRate, k) / hz >= 2.0 * kMinPeriodSamples) --k;
  return k;
}

// Output samples YIN reads at hz: the longest period searched, then as much
// again (at least kMinWindow samples at the reading rate).
size_t yin_window(double hz) {
  const double rate = std::ldexp(kRate, rate_shift(hz));
  const double lags = std::ceil(kLongestPeriod * rate / hz);
  return static_cast<size_t>(std::ceil((lags + std::max(lags, kMinWindow)) * kRate / rate));
}

// YIN's pitch of x[from, from + yin_window), in cents from hz; NaN when it
// finds no period.
double yin_cents(const std::vector<float>& x, size_t from, double hz) {
  namespace resample = tonvel_dsp::analysis::resample;
  const auto rate = static_cast<uint32_t>(kRate);
  static const resample::Resampler by[] = {
      {rate, rate / 16}, {rate, rate / 8}, {rate, rate / 4}, {rate, rate / 2}, {rate, rate},
      {rate, rate * 2},  {rate, rate * 4}, {rate, rate * 8}, {rate, rate * 16}};
  const int k = rate_shift(hz);
  std::vector<float> w(x.begin() + static_cast<std::ptrdiff_t>(from),
                       x.begin() + static_cast<std::ptrdiff_t>(from + yin_window(hz)));
  if (k != 0) w = by[k + 4].process(w);
  const auto est = tonvel_dsp::analysis::measure::estimate_pitch(
      w, static_cast<float>(std::ldexp(kRate, k)), static_cast<float>(hz / kLongestPeriod),
      static_cast<float>(hz / kShortestPeriod));
  return est ? 1200.0 * std::log2(est->frequency / hz) : std::nan("");
}

// Blackman-Harris spectrum size whose bins are at most 1/20 of hz apart (86
// cents), so that the partial at the note stands apart from its neighbours.
size_t fft_size(double hz) {
  size_t n = 2048;
  while (n < 65536 && static_cast<double>(n) < 20.0 * kRate / hz) n *= 2;
  return n;
}

// Frequency of the strongest spectral peak within a semitone of hz, refined by
// a parabola through the dB levels of its bin and its neighbours, in cents
// from hz.
double partial_cents(const std::vector<float>& x, size_t from, double hz) {
  namespace fft = tonvel_dsp::analysis::fft;
  const size_t n = fft_size(hz);
  fft::Spectrum spectrum(n, fft::Window::kBlackmanHarris);
  std::vector<float> db(n / 2 + 1);
  spectrum.analyze_db(std::span(x).subspan(from, n), db);
  const double bin = kRate / static_cast<double>(n);
  const auto lo = static_cast<size_t>(std::max(hz * std::exp2(-1.0 / 12.0) / bin, 1.0));
  const auto hi = std::min(static_cast<size_t>(hz * std::exp2(1.0 / 12.0) / bin) + 1, n / 2 - 1);
  size_t best = lo;
  for (size_t k = lo; k <= hi; ++k)
    if (db[k] > db[best]) best = k;
  const double a = db[best - 1], b = db[best], c = db[best + 1];
  const double den = a - 2.0 * b + c;
  const double delta = den < 0.0 ? 0.5 * (a - c) / den : 0.0;
  return 1200.0 * std::log2((static_cast<double>(best) + delta) * bin / hz);
}

TEST(InstrStdPitch, PitchedInstrumentsSoundTheirNotesAcrossTheRange) {
  InstrSession s("", real_registry());
  size_t instruments = 0;
  std::vector<std::string_view> seen;
  for (const auto& f : s.set->files) {
    if (f.name != "std.instruments") continue;
    for (const auto& item : f.parsed->file.items) {
      const auto* ins = ast::get_if<ast::InstrumentItem>(&item);
      if (ins == nullptr) continue;
      auto spec = s.instruments().resolve(ins->name);
      ASSERT_NE(spec, nullptr) << ins->name.name;
      const auto* engine = s.instruments().registry().engine(spec->model);
      ASSERT_NE(engine, nullptr) << ins->name.name;
      if (!engine->pitched) continue;
      ++instruments;
      music::InstrumentSpec steady = *spec;
      for (const auto& held : kHeld) {
        if (!held.instrument.empty() && held.instrument != spec->name) continue;
        for (const auto& p : engine->params) {
          if (p.name == held.param) steady.params[p.name] = music::ParamValue{held.value};
        }
      }
      const auto* partial = note_partial(spec->name);
      if (partial != nullptr) seen.push_back(partial->instrument);
      const size_t start = listed(kShort, spec->name) ? kShortWindowStart : kWindowStart;
      const bool bowed = spec->model == "bowed_string";
      for (int note = engine->range[0]; note <= engine->range[1]; note = next_note(note, bowed)) {
        SCOPED_TRACE(::testing::Message() << spec->name << " note " << note);
        const double hz = 440.0 * std::exp2((note - 69) / 12.0);
        // Above this, fewer than four harmonics fit below the engines' muting
        // limit (0.45 of the rate), and aliases of hard waveforms and of FM
        // sidebands fold in among them: the partial at the note is read.
        const bool top = hz > 0.45 * kRate / 4.0;
        const size_t frames = start + (partial != nullptr || top ? fft_size(hz) : yin_window(hz));
        const auto x = render(steady, note, hz, frames);
        ASSERT_FALSE(x.empty());
        if (partial != nullptr || top) {
          EXPECT_NEAR(partial_cents(x, start, hz), 0.0, kToleranceCents)
              << (partial != nullptr ? partial->why : "top note");
        } else {
          EXPECT_NEAR(yin_cents(x, start, hz), 0.0, kToleranceCents);
        }
      }
    }
  }
  EXPECT_EQ(instruments, 83u - 13u);  // all but the kicks, snares and hi-hats
  // Every listed instrument exists.
  for (const auto& p : kNotePartials) {
    EXPECT_NE(std::find(seen.begin(), seen.end(), p.instrument), seen.end()) << p.instrument;
  }
}

}  // namespace
}  // namespace tonvel_semantics::testing
