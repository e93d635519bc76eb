#pragma once
// The bridge's one owner of PortAudio: the library is initialised for as
// long as a device lives (PortAudio counts nested initialisations), and
// every stream the bridge plays through, the engine's output and plain
// finished sound alike, is opened here: two non-interleaved 32-bit float
// channels on the default output device.

#include <portaudio.h>

#include <expected>
#include <optional>
#include <string>

namespace tonvel_bridge {

// PortAudio's text of an error, with the host API's own words when the
// error came from there.
std::string portaudio_error_text(PaError error);

class PortAudioDevice {
 public:
  // How much latency a stream asks for: the engine plays live (low);
  // finished audio tolerates latency better than gaps (high).
  enum class Latency { low, high };

  PortAudioDevice();
  ~PortAudioDevice();
  PortAudioDevice(const PortAudioDevice&) = delete;
  PortAudioDevice& operator=(const PortAudioDevice&) = delete;

  // PortAudio's description of why it could not be initialised; such a
  // device finds no output.
  const std::optional<std::string>& initialisation_error() const { return initialisation_error_; }
  // The default output device, read anew; none when there is none.
  const PaDeviceInfo* default_output() const;
  // Whether a stream of the two channels can be made at `sample_rate`.
  bool supports_stereo_float(double sample_rate, Latency latency) const;
  // A stopped stream of the two channels at `sample_rate` whose device
  // thread calls `callback` with `user`; or why it could not be opened.
  [[nodiscard]] std::expected<PaStream*, std::string> open_stereo(double sample_rate, Latency latency,
                                                                  PaStreamCallback* callback, void* user) const;

 private:
  std::optional<PaStreamParameters> stereo_parameters(Latency latency) const;

  std::optional<std::string> initialisation_error_;
};

}  // namespace tonvel_bridge
