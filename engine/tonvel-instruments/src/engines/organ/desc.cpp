/*
 * Builds the organ engine's descriptor: a parameter table in Param order, two compile-time checks
 * that tie that table to Param and to kDrawbars, and a set of presets. Each preset goes through
 * registration, which puts the nine drawbar levels first, named in kDrawbars order, and then the
 * preset's other settings. The checks matter because render reads drawbar levels by offset from
 * Param::DrawbarF16 and pairs them with kDrawbars ratios by the same index. Reordering either
 * table without the other therefore fails to compile instead of silently swapping partials.
 */
#include "engines/organ.hpp"

#include <array>

#include "engines/desc_util.hpp"
#include "engines/common/vibrato_params.hpp"

namespace tonvel_instruments::engines::organ {

namespace {

// Turns a preset's nine drawbar levels plus its other overrides into one list of name/value pairs.
// The drawbar names come from kDrawbars, so the list never spells a drawbar name on its own.
std::vector<std::pair<std::string_view, double>> registration(
    const std::array<double, 9>& bars, std::vector<std::pair<std::string_view, double>> others) {
  std::vector<std::pair<std::string_view, double>> v;
  // bars has exactly nine entries, the same as kDrawbarCount, so kDrawbars[i] stays in range. For
  // example, bars {1, 1, 1, 0, …} yields drawbar.f16 = 1, drawbar.f5_1_3 = 1, drawbar.f8 = 1, and
  // 0 for the six higher footages.
  for (size_t i = 0; i < bars.size(); ++i) v.emplace_back(kDrawbars[i].name, bars[i]);
  // The other settings follow the drawbars in the order given.
  for (auto& o : others) v.push_back(o);
  return v;
}

}  // namespace

namespace {

using P = Param;
using tonvel_dsp::params::index;

// The choice index is what render reads: 0 ("second") makes the percussion sound at 2 times the
// note frequency, and any other index at 3 times.
constexpr std::string_view kPercussionHarmonic[] = {"second", "third"};
// The engine's own rows come first, then the shared vibrato rows, then the shared envelope rows.
// This places them at Param::VibratoRate and at Param::Envelope onward, as the enum expects.
constexpr auto kParams = join(
    std::array{
        num(P::DrawbarF16, "drawbar.f16", U::Ratio, true, "Level of the 16' sub-octave.", 0, 1, 1),
        num(P::DrawbarF513, "drawbar.f5_1_3", U::Ratio, true,
            "Level of the 5 1/3' fifth above the sub-octave.", 0, 1, 1),
        num(P::DrawbarF8, "drawbar.f8", U::Ratio, true,
            "Level of the 8' unison (the written pitch).", 0, 1, 1),
        num(P::DrawbarF4, "drawbar.f4", U::Ratio, true, "Level of the 4' octave.", 0, 1, 0),
        num(P::DrawbarF223, "drawbar.f2_2_3", U::Ratio, true, "Level of the 2 2/3' twelfth.", 0, 1,
            0),
        num(P::DrawbarF2, "drawbar.f2", U::Ratio, true, "Level of the 2' fifteenth.", 0, 1, 0),
        num(P::DrawbarF135, "drawbar.f1_3_5", U::Ratio, true, "Level of the 1 3/5' seventeenth.", 0,
            1, 0),
        num(P::DrawbarF113, "drawbar.f1_1_3", U::Ratio, true, "Level of the 1 1/3' nineteenth.", 0,
            1, 0),
        num(P::DrawbarF1, "drawbar.f1", U::Ratio, true, "Level of the 1' twenty-second.", 0, 1, 0),
        num(P::Click, "click", U::Ratio, false, "Key click at the start of each note.", 0, 1, 0.3),
        num(P::Percussion, "percussion", U::Ratio, false,
            "Level of the decaying percussion harmonic.", 0, 1, 0),
        choice(P::PercussionHarmonic, "percussion.harmonic", kPercussionHarmonic, "second",
               "Harmonic used by the percussion."),
        num(P::PercussionDecay, "percussion.decay", U::Seconds, false,
            "Decay time of the percussion.", 0.05, 2, 0.25),
        num(P::Chiff, "chiff", U::Ratio, false,
            "Pipe speech noise at the attack (pipe organ presets).", 0, 1, 0),
        num(P::TremoloRate, "tremolo.rate", U::Hertz, true,
            "Rotation rate of the rotary-style tremolo.", 0.1, 12, 6.6),
        num(P::TremoloDepth, "tremolo.depth", U::Ratio, true,
            "Depth of the rotary-style tremolo (amplitude, opposite in the two channels).", 0, 1,
            0),
    },
    common::vibrato_rows<P>(6.8, 0, 0), common::envelope_rows<P>(false, 0.004, 0, 1, 0.03));
// Compilation stops if follows<P> rejects the table.
static_assert(follows<P>(kParams));

// The drawbar rows come first, in the order of kDrawbars.
constexpr bool drawbars_lead() {
  // Compares the row at offset k from DrawbarF16 with the k-th kDrawbars entry by name content,
  // for all nine rows.
  for (size_t k = 0; k < kDrawbarCount; ++k) {
    if (kParams[index(P::DrawbarF16) + k].name != kDrawbars[k].name) return false;
  }
  // DrawbarF1 must sit at index 8. Together with the name loop, this pins the nine drawbars to
  // indices 0 to 8, which is exactly the range render's level loop reads.
  return index(P::DrawbarF1) == kDrawbarCount - 1;
}
// Fails the build if a drawbar row is renamed, moved or reordered relative to kDrawbars.
static_assert(drawbars_lead());

}  // namespace

EngineDesc desc() {
  // The synthesis text lists the same ratios as kDrawbars, in the same order.
  EngineDesc d = engine_desc({
      "organ", "Organ", "organ",
      "Additive synthesis: nine sinusoids at the drawbar footages (0.5, 1.5, 1, 2, 3, 4, 5, 6, 8 "
      "times the note), plus click, percussion and chiff transients",
      "A drawbar organ. Each drawbar sets the level of one sine-wave footage; partials above the "
      "Nyquist frequency are muted. Presets cover tonewheel and pipe registrations.",
      24, 108, true, {A::Normal, A::Legato, A::Staccato, A::Tenuto}});
  // The parameter descriptions come straight from kParams, so they share its order.
  d.params = param_descs(kParams);
  using params::preset;
  // Each description's digit string matches its drawbar list. For instance, gospel "888800008" is
  // {1, 1, 1, 1, 0, 0, 0, 0, 1}. flute_pipe's "soft third harmonic" is the 2 2/3' bar (ratio 3) at
  // 0.3, plus a trace of the 1 3/5' bar (ratio 5). Every pipe preset sets click to 0 and a nonzero
  // chiff.
  d.presets = {
      preset("jazz", "888000000 with percussion and a little click.",
             registration({1, 1, 1, 0, 0, 0, 0, 0, 0},
                          {{"percussion", 0.6}, {"click", 0.4}, {"tremolo.depth", 0.25}}),
             {{"percussion.harmonic", "third"}}),
      preset("full", "All drawbars out.",
             registration({1, 1, 1, 1, 1, 1, 1, 1, 1}, {{"tremolo.depth", 0.4}, {"click", 0.35}})),
      preset("gospel", "888800008: strong fundamental with a top sparkle.",
             registration({1, 1, 1, 1, 0, 0, 0, 0, 1}, {{"tremolo.depth", 0.5}, {"tremolo.rate", 7}})),
      preset("flute_pipe", "Stopped flute pipe: fundamental and a soft third harmonic, with chiff.",
             registration({0, 0, 1, 0, 0.3, 0, 0.05, 0, 0},
                          {{"chiff", 0.6}, {"click", 0}, {"envelope.attack", 0.04},
                           {"envelope.release", 0.12}})),
      preset("principal", "Principal chorus of a pipe organ.",
             registration({0, 0, 1, 0.8, 0.5, 0.6, 0.3, 0.3, 0.25},
                          {{"chiff", 0.4}, {"click", 0}, {"envelope.attack", 0.03},
                           {"envelope.release", 0.15}})),
      preset("cathedral", "Full pipe organ with 16' foundation.",
             registration({0.9, 0.3, 1, 0.8, 0.5, 0.7, 0.3, 0.4, 0.5},
                          {{"chiff", 0.3}, {"click", 0}, {"envelope.attack", 0.05},
                           {"envelope.release", 0.3}})),
  };
  return d;
}

}  // namespace tonvel_instruments::engines::organ
