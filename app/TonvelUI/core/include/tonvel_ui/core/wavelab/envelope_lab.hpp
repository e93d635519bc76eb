#pragma once
// The envelope lab's decisions: which track and note it measures, the key a
// measurement belongs to, the span of the track's rendered stem it cuts
// (the note plus four seconds of tail), and the ideal ADSR the track's
// instrument asks for, read from the compiled program and filled in with
// the engine's registry defaults.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_bridge/decoded_audio.hpp"
#include "tonvel_bridge/timeline.hpp"
#include "tonvel_ui/core/envelope_plot.hpp"
#include "tonvel_ui/core/lab_registry.hpp"

namespace tonvel_ui::core {

namespace envelope_lab_text {
inline constexpr std::string_view kEmptyTitle = "No envelope";
inline constexpr std::string_view kCompileFirst =
    "Compile the composition: Envelope Lab measures notes on the rendered audio of each track.";
inline constexpr std::string_view kEmptySymbol = "waveform.path.badge.minus";
inline constexpr std::string_view kCaption =
    "Measured on the rendered stem of the track. Valid when the note sounds alone in its track; overlapping notes "
    "add to the envelope.";
inline constexpr std::string_view kNoNote = "This composition has no note to measure.";
inline constexpr std::string_view kStemNotReady = "The rendered audio of this track is not ready yet.";
inline constexpr std::string_view kOutsideAudio = "The note is outside the rendered audio.";
inline constexpr std::string_view kSilent = "The rendered note is silent.";
}  // namespace envelope_lab_text

// Seconds of tail cut after the note's end.
inline constexpr double kEnvelopeTailSec = 4;
// A cut needs more samples than this to be measured.
inline constexpr std::int64_t kEnvelopeMinCut = 256;
// Samples between two points of the measured envelope.
inline constexpr std::int64_t kEnvelopeHop = 128;
// The note picker lists at most this many notes of a track.
inline constexpr std::size_t kEnvelopeNoteChoices = 200;

// "previewRevision-trackId-noteIndex", -1 for no track.
std::string envelope_lab_key(std::int64_t preview_revision, const tonvel_bridge::TimelineTrack* track,
                             std::int64_t note_index);

// The tracks with at least one note, in timeline order.
std::vector<const tonvel_bridge::TimelineTrack*> envelope_lab_tracks(const tonvel_bridge::Timeline& timeline);

// The measured track: the picked one while its id exists, else the first
// track with a note; none without a timeline or such a track.
const tonvel_bridge::TimelineTrack* envelope_lab_track(const std::optional<tonvel_bridge::Timeline>& timeline,
                                                       std::optional<std::int64_t> picked);

// "3: E4 at 0:02.000" for the note at `index`.
std::string envelope_lab_note_label(std::size_t index, const tonvel_bridge::TimelineNote& note);

// The buffer measured for `note`: from its start to four seconds after its
// end, shortened by the end of the stem; a stereo stem gives max(|l|, |r|)
// per frame, a mono one its signed samples. None when the cut would hold
// 256 samples or fewer.
std::optional<std::vector<float>> envelope_note_cut(const tonvel_bridge::DecodedAudio& stem,
                                                    const tonvel_bridge::TimelineNote& note);

// The ideal envelope of the program's first track named exactly
// `track_name`, played by the engine `model`: the instrument's numeric
// "envelope.*" parameters over the engine's defaults, when the envelope kind
// ("envelope", else the engine's default choice) is "adsr". None for an
// unreadable program, no such track or instrument, an engine the registry
// lacks, another kind, a missing value, or a named preset without an
// "envelope" of its own (the preset may choose another kind).
std::optional<ADSRSpec> track_adsr(std::string_view program_json, std::string_view track_name,
                                   std::string_view model, const LabRegistry& registry);

}  // namespace tonvel_ui::core
