#pragma once
// PortAudio's text of an error, with the host API's own words when the error
// came from there.

#include <portaudio.h>

#include <string>

namespace tonvel_bridge {

inline std::string portaudio_error_text(PaError error) {
  std::string text = Pa_GetErrorText(error);
  if (error == paUnanticipatedHostError) {
    const PaHostErrorInfo* host = Pa_GetLastHostErrorInfo();
    if (host != nullptr && host->errorText != nullptr && host->errorText[0] != '\0') {
      text += ": ";
      text += host->errorText;
    }
  }
  return text;
}

}  // namespace tonvel_bridge
