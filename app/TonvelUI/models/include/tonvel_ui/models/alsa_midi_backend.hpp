#pragma once
// The ALSA sequencer as the MIDI backend: a client named "ZUPH Tonvel" with
// a writable port "Input", subscribed to every readable port of the other
// clients and to the system's announcements, read by a thread of its own
// that wakes on the sequencer or on a pipe that asks it to stop.

#include <memory>

#include "tonvel_ui/models/midi_backend.hpp"

namespace tonvel_ui::models {

class AlsaMidiBackend final : public MidiBackend {
 public:
  AlsaMidiBackend();
  ~AlsaMidiBackend() override;

  [[nodiscard]] std::expected<void, MidiOpenError> open(Callbacks callbacks) override;
  std::vector<std::string> connect_sources() override;
  void close() override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tonvel_ui::models
