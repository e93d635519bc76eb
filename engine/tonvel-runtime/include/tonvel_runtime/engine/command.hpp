#pragma once
// What the controlling side tells the audio thread. A command is a plain
// value stored in the command ring; only `Load` owns memory (the program it
// hands over), which the audio thread moves out and never frees.

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

#include "tonvel_runtime/plan/prepared_program.hpp"

namespace tonvel_runtime::engine {

// Most bars of count-in a Play carries.
inline constexpr std::uint32_t kMaxCountInBars = 16;

using ProgramPtr = std::unique_ptr<plan::PreparedProgram>;

// A mixer strip: kind 0 track, 1 bus, 2 master, and the track's or bus's
// number.
struct StripRef {
  std::uint32_t kind = 0;
  std::uint32_t number = 0;
};

struct Play { std::uint32_t count_in_bars = 0; };
struct Pause {};
struct Stop {};
struct Seek { std::uint64_t position = 0; };
struct SetLoop {
  bool enabled = false;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};
struct SetGain {
  StripRef strip;
  bool present = false;
  float gain_db = 0.0f;
};
struct SetPan {
  StripRef strip;
  bool present = false;
  float pan = 0.0f;
};
struct SetMute {
  StripRef strip;
  std::optional<bool> mute;
};
struct SetSolo {
  StripRef strip;
  std::optional<bool> solo;
};
struct SetEffectParam {
  StripRef strip;
  std::uint32_t effect = 0;
  std::uint32_t param = 0;
  float value = 0.0f;
};
struct SetEffectMix {
  StripRef strip;
  std::uint32_t effect = 0;
  float mix = 0.0f;
};
struct SetEffectBypass {
  StripRef strip;
  std::uint32_t effect = 0;
  bool bypass = false;
};
struct SetInstrumentParam {
  std::uint32_t track = 0;
  std::uint32_t param = 0;
  float value = 0.0f;
};
struct NoteOn {
  std::uint32_t track = 0;
  std::uint64_t note_id = 0;
  // MIDI note number.
  float pitch = 0.0f;
  float velocity = 0.0f;
};
struct NoteOff {
  std::uint32_t track = 0;
  std::uint64_t note_id = 0;
};
struct PitchBend {
  std::uint32_t track = 0;
  std::uint64_t note_id = 0;
  float semitones = 0.0f;
};
struct Sustain {
  std::uint32_t track = 0;
  bool down = false;
};
struct AllNotesOff {};
struct Panic {};
struct SetMetronome {
  bool on = false;
  float gain_db = 0.0f;
};
// Tap kinds: 0 none, 1 a track's fader, 2 a bus's fader, 3 or more a
// track's instrument.
struct SetTap {
  std::uint32_t kind = 0;
  std::uint32_t number = 0;
};
struct Load { ProgramPtr program; };
struct Unload {};

// The alternatives in tag order (the tag is the variant index).
using Command = std::variant<Play, Pause, Stop, Seek, SetLoop, SetGain, SetPan, SetMute, SetSolo,
                             SetEffectParam, SetEffectMix, SetEffectBypass, SetInstrumentParam,
                             NoteOn, NoteOff, PitchBend, Sustain, AllNotesOff, Panic, SetMetronome,
                             SetTap, Load, Unload>;

}  // namespace tonvel_runtime::engine
