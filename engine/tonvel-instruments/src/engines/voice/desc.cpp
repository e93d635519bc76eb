/*
 * Declares the formant voice engine's parameters, descriptor and presets. kParams joins the
 * engine's own four rows with the shared vibrato and envelope rows. The static_assert checks them
 * against Param, and desc wraps them with the engine's names, note range, articulations and six
 * presets.
 */
#include "engines/voice.hpp"

#include "engines/desc_util.hpp"
#include "engines/common/vibrato_params.hpp"

namespace tonvel_instruments::engines::voice {

namespace {

using P = Param;

// The order must match kVoiceScale in formant.cpp, since the chosen index selects the scale there.
constexpr std::string_view kVoice[] = {"soprano", "alto", "tenor", "bass"};
// The vowel row spans 0 to 4, the range set_formants clamps to and interpolates over.
constexpr auto kParams = join(
    std::array{
        num(P::Vowel, "vowel", U::Scalar, true,
            "Vowel position, continuous: 0 = a, 1 = e, 2 = i, 3 = o, 4 = u.", 0, 4, 0),
        choice(P::Voice, "voice", kVoice, "tenor",
               "Voice type: scales the formants for the size of the vocal tract."),
        num(P::Breath, "breath", U::Ratio, true, "Aspiration noise mixed into the glottal source.",
            0, 1, 0.1),
        num(P::Tension, "tension", U::Ratio, true,
            "Vocal effort: a pressed voice has a brighter source spectrum.", 0, 1, 0.5),
    },
    common::vibrato_rows<P>(5.5, 0.25, 0.35),
    common::envelope_rows<P>(false, 0.08, 0.1, 0.9, 0.16));
// The check runs at compile time, so rows out of step with Param stop the build.
static_assert(follows<P>(kParams));

}  // namespace

EngineDesc desc() {
  EngineDesc d = engine_desc({
      "voice", "Formant Voice", "voice",
      "Source-filter synthesis: band-limited glottal pulse train with spectral tilt and aspiration "
      "noise, five parallel two-pole formant filters",
      "Sustained sung vowels. It synthesises vowel colour from published average formant tables; "
      "it does not sing words and does not imitate any person.",
      36, 84, true, {A::Normal, A::Legato, A::Staccato, A::Accent}});
  d.params = param_descs(kParams);
  using params::preset;
  // The third argument overrides numeric values and the fourth overrides choices. "aah" overrides
  // nothing and plays the defaults.
  d.presets = {
      preset("aah", "Open 'a'.", {}),
      preset("ooh", "Rounded 'u', soft.", {{"vowel", 4}, {"tension", 0.35}, {"breath", 0.15}}),
      preset("eeh", "Bright 'i'.", {{"vowel", 2}, {"tension", 0.6}}),
      preset("soprano", "Soprano 'a' with wide vibrato.",
             {{"vibrato.depth", 0.35}, {"vibrato.rate", 5.9}}, {{"voice", "soprano"}}),
      preset("bass_ooh", "Low 'o'.", {{"vowel", 3}, {"tension", 0.45}, {"vibrato.depth", 0.15}},
             {{"voice", "bass"}}),
      preset("whisper", "Mostly breath.", {{"breath", 0.9}, {"tension", 0.2}, {"vibrato.depth", 0}}),
  };
  return d;
}

}  // namespace tonvel_instruments::engines::voice
