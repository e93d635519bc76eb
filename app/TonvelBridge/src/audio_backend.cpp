/*
 * Picks the engine output and the plain sound output for a backend, and gives a reason when it
 * falls back to the null devices.
 */
#include "tonvel_bridge/audio_backend.hpp"

#include "tonvel_bridge/null_audio_output.hpp"
#include "tonvel_bridge/portaudio_output.hpp"

namespace tonvel_bridge {

ChosenAudioOutput make_audio_output(AudioBackend backend) {
  if (backend == AudioBackend::null) {
    return {std::make_unique<NullAudioOutput>(), std::make_unique<NullSoundOutput>(), std::nullopt};
  }
  auto portaudio = std::make_unique<PortAudioOutput>();
  if (backend == AudioBackend::portaudio) {
    return {std::move(portaudio), std::make_unique<PortAudioSoundOutput>(), std::nullopt};
  }

  // For any backend that is neither null nor PortAudio, PortAudio is kept only if it initialised
  // and its default device reports a positive rate and at least one channel. Otherwise both
  // outputs become null devices, and the reason is returned.
  std::optional<std::string> reason;
  if (portaudio->initialisation_error()) {
    reason = "PortAudio could not be initialised: " + *portaudio->initialisation_error();
  } else if (const DeviceFormat format = portaudio->make_graph()->output_format();
             !(format.sample_rate > 0.0) || format.channels == 0) {
    reason = "PortAudio found no default output device";
  }
  if (!reason) return {std::move(portaudio), std::make_unique<PortAudioSoundOutput>(), std::nullopt};
  return {std::make_unique<NullAudioOutput>(), std::make_unique<NullSoundOutput>(), std::move(reason)};
}

}  // namespace tonvel_bridge
