#pragma once
// The interface of every playable instrument. The runtime builds one per
// instrument track, prepares it off the audio thread, and from then on calls
// it from one rendering thread only: note starts and ends, pitch bends,
// parameter and pedal changes between blocks, and one `process` per block.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "tonvel_ir/music/note.hpp"

namespace tonvel_instruments::instrument {

// One note start, passed to `note_on` and on to the engine's `start`.
struct NoteOn {
  // Chosen by the caller; note_off and pitch_bend address notes by it.
  uint64_t id = 0;
  // MIDI note number, fractional for microtonal notes.
  float pitch = 60.0f;
  // Frequency of that pitch in Hz, already tuned.
  float freq = 261.62558f;
  // Loudness 0 to 1 (engines clamp it).
  float velocity = 1.0f;
  // The note's articulation, as the program gives it.
  tonvel_ir::music::Articulation articulation = tonvel_ir::music::Articulation::Normal;
};

// Everything but `prepare` runs on the audio thread: no allocation, no lock,
// no exception.
class Instrument {
 public:
  virtual ~Instrument() = default;

  // (Re)builds every voice and buffer for the sample rate, the largest block
  // and the number of voices; silences the instrument. The only call that
  // allocates.
  virtual void prepare(float sample_rate, size_t max_block, size_t voices) = 0;
  // Starts a note, stealing a voice when none is free.
  virtual void note_on(const NoteOn& note) = 0;
  // Ends every note with this id.
  virtual void note_off(uint64_t id) = 0;
  // Sets the bend of the notes with this id, in semitones from their own
  // pitch (an absolute value, not an increment).
  virtual void pitch_bend(uint64_t id, float semitones) = 0;
  // Sets a parameter by its position in the engine descriptor's list;
  // non-finite values and unknown indices are ignored.
  virtual void set_param(size_t index, float value) = 0;
  // The sustain pedal.
  virtual void sustain(bool down) = 0;
  // Adds min(left.size(), right.size()) frames of output to the buffers.
  virtual void process(std::span<float> left, std::span<float> right) = 0;
  // Voices that are not free: playing, releasing or fading out after a steal.
  virtual size_t active_voices() const = 0;
  // How long a shared resonance may ring after the voices have ended.
  virtual float tail_seconds() const = 0;
  // Releases every note and the pedal.
  virtual void all_notes_off() = 0;
  // Silences everything at once.
  virtual void reset() = 0;
};

using InstrumentPtr = std::unique_ptr<Instrument>;

}  // namespace tonvel_instruments::instrument
