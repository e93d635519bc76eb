#pragma once
// Why a wave lab tool has nothing to draw. The signal source names the
// reason from what it knows of its source; the tools' empty state shows it
// as "No signal", or says "Silence" when the samples are there but silent,
// rather than drawing a flat line.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tonvel_ui/core/wavelab/lab_source.hpp"

namespace tonvel_ui::core {

namespace lab_empty_text {
inline constexpr std::string_view kNotInEngine =
    "This document is not loaded in the engine. Press Play to hear and measure it.";
inline constexpr std::string_view kNoAudioYet = "The engine has produced no audio yet. Press Play.";
inline constexpr std::string_view kCompileFirst = "Compile the composition: its rendered audio appears here.";
inline constexpr std::string_view kRenderNotReady = "The render of this program is not ready yet.";
inline constexpr std::string_view kImportPrompt = "Import an audio file (WAV, AIFF or FLAC) to analyse it.";
inline constexpr std::string_view kNothingToMeasure = "Nothing to measure.";
inline constexpr std::string_view kNoSignal = "No signal";
inline constexpr std::string_view kSilence = "Silence";
inline constexpr std::string_view kSilenceMessage =
    "The source is producing digital silence right now. Nothing is drawn rather than something invented.";
inline constexpr std::string_view kSymbol = "waveform.slash";
}  // namespace lab_empty_text

// What the signal source knows when it is asked why it has nothing.
struct EmptyReasonFacts {
  LabSource source;
  // The offline source's audio exists.
  bool rendered = false;
  // The last failed import's text.
  std::optional<std::string> file_error;
  // A compile has given a timeline.
  bool has_timeline = false;
  // The audio service's owner is this very document.
  bool in_engine = false;
  // Frames the engine's tap has received.
  std::uint64_t tap_frames = 0;
};

// None when the source has something to show.
std::optional<std::string> empty_reason(const EmptyReasonFacts& facts);

struct LabEmptyText {
  std::string title;
  std::string message;
};

// "Silence" for silent samples, whatever the reason; otherwise "No signal"
// with the source's reason, or "Nothing to measure." without one.
LabEmptyText lab_empty(bool silent, const std::optional<std::string>& reason);

}  // namespace tonvel_ui::core
