#include "tonvel_instruments/engines/organ.hpp"

#include <array>

#include "engines/desc_util.hpp"
#include "tonvel_instruments/engines/common/vibrato_params.hpp"

namespace tonvel_instruments::engines::organ {

namespace {

constexpr std::array<double, 9> kDrawbarDefaults = {1, 1, 1, 0, 0, 0, 0, 0, 0};

std::vector<std::pair<std::string_view, double>> registration(
    const std::array<double, 9>& bars, std::vector<std::pair<std::string_view, double>> others) {
  std::vector<std::pair<std::string_view, double>> v;
  for (size_t i = 0; i < bars.size(); ++i) v.emplace_back(kDrawbars[i].name, bars[i]);
  for (auto& o : others) v.push_back(o);
  return v;
}

}  // namespace

EngineDesc desc() {
  EngineDesc d = engine_desc({
      "organ", "Organ", "organ",
      "Additive synthesis: nine sinusoids at the drawbar footages (0.5, 1.5, 1, 2, 3, 4, 5, 6, 8 "
      "times the note), plus click, percussion and chiff transients",
      "A drawbar organ. Each drawbar sets the level of one sine-wave footage; partials above the "
      "Nyquist frequency are muted. Presets cover tonewheel and pipe registrations.",
      24, 108, true, {A::Normal, A::Legato, A::Staccato, A::Tenuto}});
  for (size_t i = 0; i < kDrawbars.size(); ++i) {
    d.params.push_back(ParamDesc::num(kDrawbars[i].name, U::Ratio, true,
                                      std::string("Level of the ") + kDrawbars[i].label, 0, 1,
                                      kDrawbarDefaults[i]));
  }
  append(d.params, {
      ParamDesc::num("click", U::Ratio, false, "Key click at the start of each note.", 0, 1, 0.3),
      ParamDesc::num("percussion", U::Ratio, false, "Level of the decaying percussion harmonic.", 0, 1, 0),
      ParamDesc::choice("percussion.harmonic", {"second", "third"}, "second",
                        "Harmonic used by the percussion."),
      ParamDesc::num("percussion.decay", U::Seconds, false, "Decay time of the percussion.", 0.05, 2, 0.25),
      ParamDesc::num("chiff", U::Ratio, false, "Pipe speech noise at the attack (pipe organ presets).",
                     0, 1, 0),
      ParamDesc::num("tremolo.rate", U::Hertz, true, "Rotation rate of the rotary-style tremolo.",
                     0.1, 12, 6.6),
      ParamDesc::num("tremolo.depth", U::Ratio, true,
                     "Depth of the rotary-style tremolo (amplitude, opposite in the two channels).",
                     0, 1, 0),
  });
  append(d.params, common::vibrato_params(6.8, 0, 0));
  append(d.params, params::envelope_params(false, 0.004, 0, 1, 0.03));
  using params::preset;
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
