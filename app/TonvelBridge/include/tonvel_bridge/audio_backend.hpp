#pragma once
// Which audio output the application plays through. Automatic takes the
// sound device through PortAudio when there is one, and otherwise the null
// device, so that playing, meters and statistics still work (silently) on a
// machine without sound hardware; the reason for the fallback is kept for
// the log. The output of finished audio (SoundOutput) is chosen with the
// engine's, by the same rule, so that the two never disagree.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "tonvel_bridge/audio_output.hpp"
#include "tonvel_bridge/sound_output.hpp"

namespace tonvel_bridge {

enum class AudioBackend : std::uint8_t { automatic, portaudio, null };

struct ChosenAudioOutput {
  std::unique_ptr<AudioOutput> output;
  // The same backend's output for finished audio.
  std::unique_ptr<SoundOutput> sound;
  // Why automatic fell back to the null device.
  std::optional<std::string> fallback_reason;
};

ChosenAudioOutput make_audio_output(AudioBackend backend);

}  // namespace tonvel_bridge
