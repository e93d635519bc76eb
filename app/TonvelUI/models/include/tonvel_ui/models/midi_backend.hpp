#pragma once
// The system's MIDI as the MIDI input sees it: a client with one input
// port that connects every source, tells when the MIDI setup changed, and
// delivers incoming note messages as Universal MIDI Packet words. The ALSA
// sequencer is the application's backend; tests use a fake.

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <vector>

namespace tonvel_ui::models {

struct MidiOpenError {
  enum class Stage { Client, Port };
  Stage stage = Stage::Client;
  // The system's status (a negative errno for ALSA).
  int status = 0;
};

class MidiBackend {
 public:
  // Both run on the backend's own thread.
  struct Callbacks {
    // One burst of words (only note messages need to be passed).
    std::function<void(std::vector<std::uint32_t>)> words;
    // A source appeared, went away or changed.
    std::function<void()> setup_changed;
  };

  virtual ~MidiBackend() = default;

  // Creates the client and its port and starts delivering. A failure leaves
  // nothing open.
  [[nodiscard]] virtual std::expected<void, MidiOpenError> open(Callbacks callbacks) = 0;
  // Connects every source to the port (again) and answers the names of
  // those that have one, in source order.
  virtual std::vector<std::string> connect_sources() = 0;
  // Stops delivering (no callback runs after this returns) and disposes of
  // the port and the client.
  virtual void close() = 0;
};

}  // namespace tonvel_ui::models
