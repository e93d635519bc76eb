/*
 * Builds a format 1 Standard MIDI File from a program: the header, a conductor chunk, then one
 * chunk per non-audio track. Each track's notes become ticks, keys and velocities, get their
 * channels, and go to chunk as note-on and note-off pairs. The tracks' channels are counted once
 * in advance, so the spare channels are known before any track is written. TrackWriter's own
 * counter must then visit the tracks in the same order to arrive at the same channels. Warnings
 * about rounded or omitted notes and skipped audio tracks collect in the output.
 */
#include "tonvel_interop/midi/write.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "drum_kit.hpp"
#include "midi/channels.hpp"
#include "midi/conductor.hpp"
#include "midi/events.hpp"
#include "midi/key_lanes.hpp"
#include "midi/meta_type.hpp"
#include "midi/timing.hpp"
#include "tonvel_base/fault.hpp"
#include "tonvel_base/saturate.hpp"

namespace tonvel_interop::midi {
namespace {

using tonvel_ir::music::NoteEvent;
using tonvel_ir::music::Program;
using tonvel_ir::music::Track;
using tonvel_ir::music::TrackKind;

// The release velocity written on every note-off.
constexpr std::uint8_t kNoteOffVelocity = 64;
// A pitch further than this from a semitone counts as microtonal.
constexpr double kMicrotonalTolerance = 0.000001;

// Scales by 127 and rounds half away from zero, so 0.5 gives round(63.5) = 64. The result is held
// in 1..127 so a note-on never carries 0, which the reader takes as a note-off.
std::uint8_t velocity_byte(float velocity) {
  const double v = std::round(static_cast<double>(velocity) * 127.0);
  return static_cast<std::uint8_t>(
      tonvel_base::clamp<std::int64_t>(tonvel_base::saturating_cast<std::int64_t>(v), 1, 127));
}

// The tick of the note's end, taken from the exact sum of start and duration whenever checked_add
// can form it.
std::uint32_t end_tick(const NoteEvent& n) {
  if (const std::optional<tonvel_ir::time::Rational> end =
          tonvel_ir::time::checked_add(n.start, n.duration)) {
    return tick_of(*end);
  }
  // A sum too large for an exact fraction is taken in floating point.
  return tick_of(n.start.to_double() + n.duration.to_double());
}

// Writes the events of one track at a time. channels hands each track its channel in turn, and
// spare holds the channels no track is written on.
struct TrackWriter {
  std::vector<std::string>& warnings;
  ChannelCounter channels;
  SpareChannels spare;

  std::vector<Ev> events(const Track& track) {
    const Drum* drum = drum_of(track);
    // Called once per written track in program order, matching the counter run in program_to_midi.
    const std::uint8_t channel = channels.next(drum != nullptr);
    std::vector<Ev> out;
    // One name event, plus one on and one off for each note that is kept.
    out.reserve(1 + 2 * track.notes.size());
    out.push_back(Ev{meta(meta_type::kTrackName, track.name), 0, EvOrder::Meta});
    std::uint64_t microtonal = 0;
    std::uint64_t out_of_range = 0;
    std::vector<LaneNote> notes;
    notes.reserve(track.notes.size());
    for (const NoteEvent& n : track.notes) {
      const double rounded = std::round(n.pitch);
      // Counted before the range check, so an omitted note may also count here. Drum tracks are
      // counted too.
      if (std::fabs(n.pitch - rounded) > kMicrotonalTolerance) ++microtonal;
      // NaN fails both comparisons and is left out as well.
      if (!drum && !(rounded >= 0.0 && rounded <= 127.0)) {
        ++out_of_range;
        continue;
      }
      const std::uint32_t on = tick_of(n.start);
      // The off tick is at least one after the on tick, so a zero or negative length still sounds.
      // A drum track uses the drum's key whatever the pitch.
      notes.push_back(LaneNote{on, std::max(end_tick(n), on + 1),
                               drum ? drum->key : static_cast<std::uint8_t>(rounded), velocity_byte(n.velocity)});
    }
    // Chooses each note's channel from the track's channel and the spare set. The loop below reads
    // it back from n.channel.
    assign_channels(notes, channel, drum != nullptr, spare);
    for (const LaneNote& n : notes) {
      const char on_bytes[3] = {static_cast<char>(0x90 | n.channel), static_cast<char>(n.key),
                                static_cast<char>(n.velocity)};
      const char off_bytes[3] = {static_cast<char>(0x80 | n.channel), static_cast<char>(n.key),
                                 static_cast<char>(kNoteOffVelocity)};
      out.push_back(Ev{std::string(on_bytes, 3), n.on, EvOrder::NoteOn});
      out.push_back(Ev{std::string(off_bytes, 3), n.off, EvOrder::NoteOff});
    }
    if (microtonal > 0) {
      warnings.push_back(fmt::format("{}: {} microtonal note(s) rounded to the nearest semitone",
                                     track.name, microtonal));
    }
    if (out_of_range > 0) {
      warnings.push_back(fmt::format("{}: {} note(s) outside the MIDI range were omitted",
                                     track.name, out_of_range));
    }
    return out;
  }
};

}  // namespace

MidiOutput program_to_midi(const Program& program) {
  MidiOutput result;
  // Audio tracks get no chunk.
  const auto written = static_cast<std::size_t>(
      std::count_if(program.tracks.begin(), program.tracks.end(),
                    [](const Track& t) { return t.kind != TrackKind::Audio; }));
  // The conductor chunk plus one per written track, held at 65,535 because the field has 16 bits.
  const auto chunks = static_cast<std::uint16_t>(
      std::min<std::size_t>(written + 1, std::numeric_limits<std::uint16_t>::max()));
  std::vector<std::uint8_t>& out = result.bytes;
  // MThd, length 6, format 1. The track count and division follow, high byte first.
  out.insert(out.end(), {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1});
  out.push_back(static_cast<std::uint8_t>(chunks >> 8));
  out.push_back(static_cast<std::uint8_t>(chunks));
  out.push_back(static_cast<std::uint8_t>(kWriteDivision >> 8));
  out.push_back(static_cast<std::uint8_t>(kWriteDivision));

  // The conductor chunk comes first, before any track.
  std::vector<Ev> conductor = conductor_events(program);
  chunk(conductor, out);
  // The channels the tracks are written on; the others are spare, for
  // overlapping notes of one key (key_lanes.hpp).
  std::vector<bool> used(16, false);
  // A counter of its own, run over the same tracks in the same order as TrackWriter's, so the
  // flags mark exactly the channels the tracks will get.
  ChannelCounter counter;
  for (const Track& track : program.tracks) {
    if (track.kind != TrackKind::Audio) used[counter.next(drum_of(track) != nullptr)] = true;
  }
  TrackWriter tracks{result.warnings, {}, SpareChannels(used)};
  bool has_audio = false;
  for (const Track& track : program.tracks) {
    if (track.kind == TrackKind::Audio) {
      has_audio = true;
      continue;
    }
    std::vector<Ev> events = tracks.events(track);
    chunk(events, out);
  }
  // One warning covers any number of audio tracks.
  if (has_audio) result.warnings.emplace_back("audio tracks are not part of a MIDI file");
  return result;
}

}  // namespace tonvel_interop::midi
