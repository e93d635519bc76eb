/*
 * Builds a synthetic program of evenly split piano tracks whose notes are back-to-back sixteenths,
 * then refreshes its statistics once after all tracks are added.
 */
#include "generated_program.hpp"

#include <string>

namespace tonvel_ir::bench {

music::Program generated_program(std::size_t notes, std::size_t tracks) {
  music::Program p = music::Program::empty("benchmark");
  // Integer division drops the remainder: 10 notes over 3 tracks gives 3 per track, 9 notes in
  // all.
  const std::size_t per_track = notes / tracks;
  for (std::size_t t = 0; t < tracks; ++t) {
    music::Track track;
    track.id = static_cast<std::uint32_t>(t);
    track.name = "track " + std::to_string(t);
    track.instrument = music::InstrumentSpec{"piano", "piano", {{"bright", 0.5}}, std::nullopt};
    track.notes.reserve(per_track);
    for (std::size_t i = 0; i < per_track; ++i) {
      music::NoteEvent n;
      // The track index fills the high 32 bits and the note index the low 32, so 0xFFFFFFFF masks
      // recover the per-track index.
      n.id = (static_cast<std::uint64_t>(t) << 32) | i;
      n.start = *time::Rational::make(static_cast<std::int64_t>(i), 16);
      n.duration = time::Rational{1, 16};
      n.notated_start = n.start;
      n.notated_duration = n.duration;
      n.start_sec = p.tempo_map.seconds_at(n.start);
      n.end_sec = n.start_sec + 0.125;
      // Steps by 7 semitones within two octaves: i=1, t=0 gives 55.
      n.pitch = 48.0 + static_cast<double>((i * 7 + t) % 24);
      n.velocity = 0.8f;
      n.span = diag::Span{0, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(i + 4)};
      track.notes.push_back(n);
    }
    p.tracks.push_back(std::move(track));
  }
  p.refresh_stats();
  return p;
}

}  // namespace tonvel_ir::bench
