#pragma once
// The MIDI channel of each track, shared by the MIDI file and the MusicXML
// part list so that both name the same channels: drums on channel 10
// (number 9), the other tracks on the remaining 15 channels in turn.

#include <cstdint>

namespace tonvel_interop::midi {

// General MIDI percussion plays on channel 10 (number 9).
inline constexpr std::uint8_t kDrumChannel = 9;

class ChannelCounter {
 public:
  // The channel (0-15) of the next written track, in program order; audio
  // tracks are not written and take none.
  std::uint8_t next(bool drum) {
    if (drum) return kDrumChannel;
    const std::uint32_t c = melodic_;
    melodic_ = (melodic_ + 1) % kMelodicChannels;
    return static_cast<std::uint8_t>(c < kDrumChannel ? c : c + 1);
  }

 private:
  // Channels 0 to 8, then 10 to 15, then round again.
  static constexpr std::uint32_t kMelodicChannels = 15;
  std::uint32_t melodic_ = 0;
};

}  // namespace tonvel_interop::midi
