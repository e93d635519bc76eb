/*
 * Wraps PortAudio initialisation and stream opening. The constructor initialises the library and
 * keeps any failure text; the destructor terminates only when initialisation succeeded, so the two
 * calls stay paired. Each query looks up the default output again, so parameters follow a changed
 * default device. open_stereo returns a stream that is not yet started.
 */
#include "portaudio_device.hpp"

namespace tonvel_bridge {

std::string portaudio_error_text(PaError error) {
  std::string text = Pa_GetErrorText(error);
  // Only host errors get extra text, and an empty host text is skipped so the message never ends
  // in a bare ": ".
  if (error == paUnanticipatedHostError) {
    const PaHostErrorInfo* host = Pa_GetLastHostErrorInfo();
    if (host != nullptr && host->errorText != nullptr && host->errorText[0] != '\0') {
      text += ": ";
      text += host->errorText;
    }
  }
  return text;
}

PortAudioDevice::PortAudioDevice() {
  if (const PaError error = Pa_Initialize(); error != paNoError) initialisation_error_ = portaudio_error_text(error);
}

PortAudioDevice::~PortAudioDevice() {
  if (!initialisation_error_) Pa_Terminate();
}

// Null both when initialisation failed and when there is no default device; callers treat the two
// alike.
const PaDeviceInfo* PortAudioDevice::default_output() const {
  if (initialisation_error_) return nullptr;
  const PaDeviceIndex device = Pa_GetDefaultOutputDevice();
  return device == paNoDevice ? nullptr : Pa_GetDeviceInfo(device);
}

std::optional<PaStreamParameters> PortAudioDevice::stereo_parameters(Latency latency) const {
  const PaDeviceInfo* info = default_output();
  if (info == nullptr) return std::nullopt;
  PaStreamParameters p{};
  // The index is fetched again rather than kept; default_output has just checked that a device
  // exists.
  p.device = Pa_GetDefaultOutputDevice();
  p.channelCount = 2;
  // Non-interleaved means one buffer per channel, which the render callbacks rely on when they
  // cast the output to float* const*.
  p.sampleFormat = paFloat32 | paNonInterleaved;
  p.suggestedLatency = latency == Latency::low ? info->defaultLowOutputLatency : info->defaultHighOutputLatency;
  p.hostApiSpecificStreamInfo = nullptr;
  return p;
}

bool PortAudioDevice::supports_stereo_float(double sample_rate, Latency latency) const {
  const std::optional<PaStreamParameters> parameters = stereo_parameters(latency);
  return parameters && Pa_IsFormatSupported(nullptr, &*parameters, sample_rate) == paFormatIsSupported;
}

std::expected<PaStream*, std::string> PortAudioDevice::open_stereo(double sample_rate, Latency latency,
                                                                   PaStreamCallback* callback, void* user) const {
  // An initialisation failure is reported with its own text; a missing device is reported with
  // paInvalidDevice's text.
  if (initialisation_error_) return std::unexpected(*initialisation_error_);
  const std::optional<PaStreamParameters> parameters = stereo_parameters(latency);
  if (!parameters) return std::unexpected(portaudio_error_text(paInvalidDevice));
  PaStream* stream = nullptr;
  // The host picks the buffer size; the caller must start the stream with Pa_StartStream and later
  // stop and close it.
  const PaError error = Pa_OpenStream(&stream, nullptr, &*parameters, sample_rate, paFramesPerBufferUnspecified,
                                      paNoFlag, callback, user);
  if (error != paNoError) return std::unexpected(portaudio_error_text(error));
  return stream;
}

}  // namespace tonvel_bridge
