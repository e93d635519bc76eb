#pragma once
// Every user setting the application reads or writes, one row each: its key
// as stored (case and all), its type, its default and what it may hold. The
// models and views read and write a setting only through its row
// (models::SettingsStore::read and write), so nothing outside a row's range
// reaches the code: a stored or overlaid number is clamped into the row's
// range when read, and a value the row does not offer reads as the
// default. No setting can therefore make the application allocate without
// bound.
//
// A new setting is one row here, e.g.
//   inline constexpr TextSetting kWaterfallMap{"wfMap", "magma", offered_in<kWaterfallMaps>};
// A row is read as settings.read(core::settings::kScopeSpanMs) (a double
// within the scope's span slider) and written as
// settings.write(core::settings::kScopeSpanMs, 40).

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "tonvel_ui/core/code/code_space_texts.hpp"
#include "tonvel_ui/core/code/syntax_theme.hpp"
#include "tonvel_ui/core/compiler_artefact.hpp"
#include "tonvel_ui/core/instrument_lab/audition_keyboard.hpp"
#include "tonvel_ui/core/instrument_lab/ideal_string.hpp"
#include "tonvel_ui/core/instrument_lab/instrument_draft.hpp"
#include "tonvel_ui/core/render_sheet.hpp"
#include "tonvel_ui/core/score/score_style.hpp"
#include "tonvel_ui/core/space.hpp"
#include "tonvel_ui/core/studio/snap_mode.hpp"
#include "tonvel_ui/core/wavelab/filter_lab.hpp"
#include "tonvel_ui/core/wavelab/oscilloscope.hpp"
#include "tonvel_ui/core/wavelab/spectrogram_picture.hpp"
#include "tonvel_ui/core/wavelab/spectrum_tick.hpp"
#include "tonvel_ui/core/wavelab/vectorscope.hpp"
#include "tonvel_ui/core/wavelab/waterfall_tool.hpp"
#include "tonvel_ui/core/wavelab/wave_lab_tool.hpp"

namespace tonvel_ui::core {

// A Boolean; what the store holds is read as YES/NO, true/false or 1/0 in any
// case, and anything else reads as the default.
struct FlagSetting {
  std::string_view key;
  bool fallback = false;
};

// What a stored value that is no finite number reads as.
enum class NonFinite : std::uint8_t {
  // The default.
  fallback,
  // Clamped like any number, NaN to the floor: for a level, whose floor is
  // the quiet side.
  floor,
};

// A number kept within [min, max]: a stored number is clamped into the
// range, a stored value that is no number reads as the default. Where
// `offered` is given, only the numbers it accepts are taken and any other
// reads as the default (a size among powers of two). A whole setting is
// rounded when read and stored as an integer.
struct NumberSetting {
  std::string_view key;
  double fallback = 0;
  double min = 0;
  double max = 0;
  bool whole = false;
  bool (*offered)(double) = nullptr;
  NonFinite non_finite = NonFinite::fallback;
};

// A text. Where `offered` is given, a stored text it does not accept reads
// as the default; without it any text is taken.
struct TextSetting {
  std::string_view key;
  std::string_view fallback;
  bool (*offered)(std::string_view) = nullptr;
};

// A value of a fixed list, for a row's `offered`: offered_in<kRenderFormats>.
template <const auto& Values, typename T>
bool offered_in(T value) {
  return std::find(std::begin(Values), std::end(Values), value) != std::end(Values);
}

// What a stored value reads as by a row (none: nothing usable is stored).
bool read_setting(const FlagSetting& row, std::optional<bool> stored);
double read_setting(const NumberSetting& row, std::optional<double> stored);
std::string read_setting(const TextSetting& row, std::optional<std::string_view> stored);
// The text a picker of the setting marks: the stored text when the row
// offers it, the default while nothing is stored, none for a stored text the
// row does not offer (the picker then marks nothing, and the setting reads
// as its default).
std::optional<std::string> picked_setting(const TextSetting& row, std::optional<std::string_view> stored);

namespace settings {

static_assert(kSnapModes[static_cast<std::size_t>(kDefaultSnapMode)].mode == kDefaultSnapMode);

// The two panels the studio docks, as "studioDock" stores them.
inline constexpr std::string_view kDockMixer = "mixer";
inline constexpr std::string_view kDockRoll = "roll";
inline constexpr std::array kStudioDocks{kDockMixer, kDockRoll};
// "TonvelAppearance": these two, or the system's appearance for anything else.
inline constexpr std::array<std::string_view, 2> kAppearances{"light", "dark"};

// The application, read once at start.
inline constexpr TextSetting kAppearance{"TonvelAppearance", "", offered_in<kAppearances>};
inline constexpr FlagSetting kNewDocument{"TonvelNewDocument", false};
inline constexpr FlagSetting kNoAudio{"TonvelNoAudio", false};
// Sound and MIDI.
inline constexpr NumberSetting kMonitorGainDb{"monitorGainDb", -6, -60, 0, false, nullptr, NonFinite::floor};
inline constexpr FlagSetting kMidiInputEnabled{"midiInputEnabled", true};
// The window: its first workspace (read once per window) and the master
// waveform under the code and compiler workspaces.
inline constexpr TextSetting kSpace{"TonvelSpace", row(Space::code).raw,
                                    [](std::string_view v) { return space_from_raw(v).has_value(); }};
inline constexpr FlagSetting kShowMasterWaveform{"showMasterWaveform", true};
// The code workspace. A font size at or below 0 reads as the default
// (font_size_or_default); the top bounds what a typed-in size can grow to.
inline constexpr TextSetting kEditorTheme{"editorTheme", "aurora", [](std::string_view v) {
                                            return std::ranges::any_of(SyntaxTheme::all(),
                                                                       [v](const SyntaxTheme& t) { return t.id == v; });
                                          }};
inline constexpr NumberSetting kEditorFontSize{"editorFontSize", kDefaultFontSize, 0, 288};
inline constexpr NumberSetting kConsoleHeight{"consoleHeight", 170, kMinConsoleHeight, 100000};
// The compiler, studio and score workspaces.
inline constexpr TextSetting kCompilerArtefact{"compilerArtefact", row(CompilerArtefact::pipeline).raw,
                                               [](std::string_view v) { return artefact_from_raw(v).has_value(); }};
inline constexpr TextSetting kStudioDock{"studioDock", kDockMixer, offered_in<kStudioDocks>};
inline constexpr TextSetting kStudioSnap{"studioSnap", kSnapModes[static_cast<std::size_t>(kDefaultSnapMode)].raw,
                                         [](std::string_view v) { return snap_mode_from_raw(v).has_value(); }};
inline constexpr TextSetting kScorePaper{"scorePaper", score::ScorePaper::letter.name, [](std::string_view v) {
                                           return std::ranges::any_of(score::ScorePaper::all,
                                                                      [v](const score::ScorePaper& p) { return p.name == v; });
                                         }};
inline constexpr NumberSetting kScoreZoom{"scoreZoom", 1.25, 0.25, 8};
// The documentation workspace: the last chapter shown, and the launch keys
// that open a chapter, fill the search and act on a chapter's first
// example. The launch keys are only read (a key that is set, even to "",
// counts), never written.
inline constexpr TextSetting kDocsLastChapter{"docsLastChapter", "getting-started"};
inline constexpr TextSetting kDocsChapter{"TonvelDocsChapter", ""};
inline constexpr TextSetting kDocsSearch{"TonvelDocsSearch", ""};
inline constexpr TextSetting kDocsAction{"TonvelDocsAction", ""};
// The assistant workspace. The mode keeps any text (only "compose" selects
// compose), the provider any text (one naming no kind reads as Anthropic
// where it is used). The base addresses, models and consents are each one
// text: the JSON object of strings of dictionary_setting.hpp.
inline constexpr TextSetting kAssistantMode{"assistantMode", "chat"};
inline constexpr TextSetting kAssistantProvider{"assistantProvider", "anthropic"};
inline constexpr TextSetting kAssistantBaseURL{"assistantBaseURL", ""};
inline constexpr TextSetting kAssistantModels{"assistantModels", ""};
inline constexpr TextSetting kAssistantConsent{"assistantConsent", ""};
// The render sheet.
inline constexpr TextSetting kRenderFormat{"renderFormat", "wav", offered_in<kRenderFormats>};
inline constexpr NumberSetting kRenderDepth{"renderDepth", 24, 16, 32, true, offered_in<kRenderDepths>};
inline constexpr FlagSetting kRenderFloat{"renderFloat", false};
inline constexpr NumberSetting kRenderRate{"renderRate", 0, 0, 192000, true, offered_in<kRenderRates>};
inline constexpr FlagSetting kRenderTail{"renderTail", true};
inline constexpr FlagSetting kRenderDither{"renderDither", true};
inline constexpr TextSetting kRenderNormalize{"renderNormalize", "none", offered_in<kRenderNormalizations>};
inline constexpr FlagSetting kRenderStems{"renderStems", false};
// The instrument lab: the engine the last lab was built on. Any text is
// kept; the lab takes it only when the registry knows an engine of that
// name.
inline constexpr TextSetting kInstrumentLabModel{"instrumentLabModel", kDefaultLabModel};
// The octave of the audition keyboard's lowest C, and the analysis panel's
// view (a name of no view shows the spectrum).
inline constexpr NumberSetting kInstrumentLabOctave{"instrumentLabOctave", AuditionKeyboard::kOctaveDefault,
                                                    AuditionKeyboard::kOctaveMin, AuditionKeyboard::kOctaveMax, true};
inline constexpr TextSetting kInstrumentLabAnalysis{"instrumentLabAnalysis", "spectrum"};
// The ideal-string calculator's inputs, kept as typed: its result says when
// they make no string.
inline constexpr NumberSetting kStringLength{"stringLength", IdealString::kDefaultLength,
                                             -std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
inline constexpr NumberSetting kStringTension{"stringTension", IdealString::kDefaultTension,
                                              -std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
inline constexpr NumberSetting kStringDensity{"stringDensity", IdealString::kDefaultDensity,
                                              -std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};

// The wave lab workspace: its tool (a name of no tool shows the spectrum and
// stays stored), its source as the source menu writes it (any text; the
// workspace falls back to what exists), and the live displays' refresh rate
// (a stored 0 redraws once a second).
inline constexpr TextSetting kWaveLabTool{
    "waveLabTool", kWaveLabTools[static_cast<std::size_t>(WaveLabTool::spectrum)].raw, [](std::string_view v) {
      return std::ranges::any_of(kWaveLabTools, [v](const WaveLabToolRow& t) { return t.raw == v; });
    }};
inline constexpr TextSetting kWaveLabSource{"waveLabSource", "master"};
inline constexpr NumberSetting kWaveLabRate{"waveLabRate", static_cast<double>(kWaveLabRates.front()), 0,
                                            static_cast<double>(kWaveLabRates.front()), true};
// The filter lab: the effect measured (any text: a kind the registry lacks
// is still measured and the engine's error shows), the frequency axis, and
// the impulse level and FFT size among those its pickers offer.
inline constexpr TextSetting kFilterLabKind{"filterLabKind", kFilterLabDefaultKind};
inline constexpr FlagSetting kFilterLabLog{"filterLabLog", true};
inline constexpr NumberSetting kFilterLabAmplitude{"filterLabAmplitude", -20, kFilterLabLevels.front(),
                                                   kFilterLabLevels.back(), false, offered_in<kFilterLabLevels>};
inline constexpr NumberSetting kFilterLabSize{"filterLabSize",
                                              8192,
                                              static_cast<double>(kFilterLabSizes.front()),
                                              static_cast<double>(kFilterLabSizes.back()),
                                              true,
                                              offered_in<kFilterLabSizes>};
// The oscilloscope, within what its sliders offer.
inline constexpr NumberSetting kScopeSpanMs{"scopeSpanMs", ScopeSettings{}.span_ms, kScopeSpanMinMs, kScopeSpanMaxMs};
inline constexpr NumberSetting kScopeGain{"scopeGain", ScopeSettings{}.gain, kScopeGainMin, kScopeGainMax};
inline constexpr FlagSetting kScopeTrigger{"scopeTrigger", ScopeSettings{}.trigger};
inline constexpr NumberSetting kScopeLevel{"scopeLevel", ScopeSettings{}.level, kScopeLevelMin, kScopeLevelMax};
inline constexpr FlagSetting kScopeStereo{"scopeStereo", ScopeSettings{}.stereo};
// The vectorscope's window, among the lengths its picker offers.
inline constexpr NumberSetting kVectorFrames{"vectorFrames",
                                             static_cast<double>(kVectorscopeDefaultFrames),
                                             static_cast<double>(kVectorscopeFrames.front()),
                                             static_cast<double>(kVectorscopeFrames.back()),
                                             true,
                                             offered_in<kVectorscopeFrames>};
// The spectrum: sizes, windows and channels only among those offered.
inline constexpr NumberSetting kFftSize{"fftSize",
                                        static_cast<double>(SpectrumSettings{}.size),
                                        static_cast<double>(tonvel_bridge::TonvelAnalysis::kFFTSizes.front()),
                                        static_cast<double>(tonvel_bridge::TonvelAnalysis::kFFTSizes.back()),
                                        true,
                                        offered_in<tonvel_bridge::TonvelAnalysis::kFFTSizes>};
inline constexpr NumberSetting kFftWindow{"fftWindow",
                                          static_cast<double>(SpectrumSettings{}.window_raw),
                                          static_cast<double>(kSpectrumWindowCodes.front()),
                                          static_cast<double>(kSpectrumWindowCodes.back()),
                                          true,
                                          offered_in<kSpectrumWindowCodes>};
inline constexpr FlagSetting kFftLog{"fftLog", SpectrumSettings{}.log_axis};
inline constexpr FlagSetting kFftHold{"fftHold", SpectrumSettings{}.peak_hold};
inline constexpr NumberSetting kFftAverage{"fftAverage", SpectrumSettings{}.averaging, 0, kSpectrumAveragingMax};
inline constexpr NumberSetting kFftFloor{"fftFloor", SpectrumSettings{}.floor_db, kSpectrumFloors.back(),
                                         kSpectrumFloors.front()};
inline constexpr NumberSetting kFftChannel{"fftStereo",
                                           static_cast<double>(SpectrumSettings{}.channel),
                                           static_cast<double>(kSpectrumChannels.front()),
                                           static_cast<double>(kSpectrumChannels.back()),
                                           true,
                                           offered_in<kSpectrumChannels>};
// The waterfall: sizes, slice counts and floors only among those its
// pickers offer, a map only by a colour map's stored name.
inline bool is_color_map_name(std::string_view raw) { return color_map_from_raw(raw).has_value(); }
inline constexpr NumberSetting kWfSize{"wfSize",
                                              static_cast<double>(WaterfallSettings{}.size),
                                              static_cast<double>(kWaterfallSizes.front()),
                                              static_cast<double>(kWaterfallSizes.back()),
                                              true,
                                              offered_in<kWaterfallSizes>};
inline constexpr NumberSetting kWfSlices{"wfSlices",
                                                static_cast<double>(WaterfallSettings{}.slices),
                                                static_cast<double>(kWaterfallSlices.front()),
                                                static_cast<double>(kWaterfallSlices.back()),
                                                true,
                                                offered_in<kWaterfallSlices>};
inline constexpr FlagSetting kWfLog{"wfLog", WaterfallSettings{}.log_axis};
inline constexpr NumberSetting kWfFloor{"wfFloor",          WaterfallSettings{}.floor_db,
                                               kWaterfallFloors.back(), kWaterfallFloors.front(),
                                               false,               offered_in<kWaterfallFloors>};
inline constexpr TextSetting kWfMap{"wfMap", "viridis", is_color_map_name};
// The spectrogram: sizes, hops and windows only among those its pickers
// offer (a hop divisor of 0 would leave no hop); the floor within its
// picker's range; a map name of no map reads as viridis and stays stored.
inline constexpr NumberSetting kStftSize{"stftSize",
                                         static_cast<double>(SpectrogramSettings{}.size),
                                         static_cast<double>(kSpectrogramSizes.front()),
                                         static_cast<double>(kSpectrogramSizes.back()),
                                         true,
                                         offered_in<kSpectrogramSizes>};
inline constexpr NumberSetting kStftOverlap{"stftOverlap",
                                            static_cast<double>(SpectrogramSettings{}.overlap),
                                            static_cast<double>(kSpectrogramOverlaps.front()),
                                            static_cast<double>(kSpectrogramOverlaps.back()),
                                            true,
                                            offered_in<kSpectrogramOverlaps>};
inline constexpr NumberSetting kStftWindow{"stftWindow",
                                           static_cast<double>(SpectrogramSettings{}.window_raw),
                                           static_cast<double>(kSpectrumWindowCodes.front()),
                                           static_cast<double>(kSpectrumWindowCodes.back()),
                                           true,
                                           offered_in<kSpectrumWindowCodes>};
inline constexpr FlagSetting kStftLog{"stftLog", SpectrogramSettings{}.log_axis};
inline constexpr NumberSetting kStftFloor{"stftFloor", SpectrogramSettings{}.floor_db, kSpectrogramFloors.back(),
                                          kSpectrogramFloors.front()};
inline constexpr TextSetting kStftMap{"stftMap", "viridis", is_color_map_name};

}  // namespace settings

}  // namespace tonvel_ui::core
