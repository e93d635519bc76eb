/*
 * Turns a program into a score. It reads the key signature from the program's key, then the bar
 * grid up to the score length, then builds one part per instrument track in program order, and
 * finally engraves the whole score. The score's key and measures must be set before the first part
 * is built, because each part reads them through the score reference. Engraving runs last, once
 * every part has its measures. Warnings from all parts collect in the score's one list.
 */
#include "tonvel_interop/score/build.hpp"

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "drum_kit.hpp"
#include "score/chords.hpp"
#include "score/engrave.hpp"
#include "score/measures.hpp"
#include "score/spell.hpp"
#include "score/voices.hpp"

namespace tonvel_interop::score {
namespace {

using tonvel_ir::music::Track;

// Pitches below this (the G below middle C), on average, are written in the
// bass clef.
constexpr double kBassClefBelow = 55.0;

// A pitch further than this from a semitone is microtonal.
constexpr double kMicrotonalTolerance = 1e-9;

// Only ASCII letters are lowered, so "Viola" and "VIOLA" both match; other bytes are compared as
// they stand.
bool contains_viola(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower.find("viola") != std::string::npos;
}

// The checks run in order: drum kit, no notes, viola in the track or instrument name, then mean
// pitch. For example, a mean of 50 with no transposition gives 50 < 55 and the bass clef, while
// the same notes with a transposition of 12 give 62 and the treble clef.
Clef clef_of(const Track& track) {
  if (drum_of(track)) return Clef::Percussion;
  if (track.notes.empty()) return Clef::Treble;
  if (contains_viola(track.name)) return Clef::Alto;
  if (track.instrument && contains_viola(track.instrument->name)) return Clef::Alto;
  double sum = 0.0;
  for (const auto& n : track.notes) sum += n.pitch;
  const double mean = sum / static_cast<double>(track.notes.size());
  return mean + static_cast<double>(track.score_transposition) < kBassClefBelow ? Clef::Bass
                                                                                 : Clef::Treble;
}

// True as soon as one pitch lies off a semitone, such as 60.5.
bool has_microtones(const Track& track) {
  for (const auto& n : track.notes) {
    if (std::fabs(n.pitch - std::round(n.pitch)) > kMicrotonalTolerance) return true;
  }
  return false;
}

// The index counts parts built so far, so the first instrument track gets "P1" even if other
// tracks come before it.
Part build_part(const Track& track, std::size_t index, const Score& score,
                std::vector<std::string>& warnings) {
  Part part;
  part.id = fmt::format("P{}", index + 1);
  part.name = track.name;
  part.track = track.id;
  part.clef = clef_of(track);
  part.transposition = track.score_transposition;

  ScoreVoices voices = assign_voices(chord_events(track));
  const SpellingContext ctx{track.score_transposition, score.fifths, score.minor};
  // The return value is the total duration lost to quantising, and any amount above zero raises a
  // warning.
  const Rational quantised = fill_measures(voices, score.measures, ctx, part.measures);

  if (voices.omitted != 0) {
    warnings.push_back(fmt::format(
        "{}: {} chord(s) omitted from the score (more than four simultaneous voices)", track.name,
        voices.omitted));
  }
  if (quantised > Rational{}) {
    warnings.push_back(fmt::format(
        "{}: durations finer than a 128th or irregular tuplets were quantised (total {} of a "
        "whole note)",
        track.name, quantised.text()));
  }
  if (has_microtones(track)) {
    warnings.push_back(
        fmt::format("{}: microtonal pitches are written as fractional alterations", track.name));
  }
  return part;
}

}  // namespace

Score build_score(const tonvel_ir::music::Program& program) {
  Score score;
  score.title = program.title;
  const KeySignature key = key_signature(program.key);
  score.fifths = key.fifths;
  score.minor = key.minor;
  score.measures = build_measures(program, score_length(program));
  // Non-instrument tracks get no part and take no id number.
  for (const Track& track : program.tracks) {
    if (track.kind != tonvel_ir::music::TrackKind::Instrument) continue;
    score.parts.push_back(build_part(track, score.parts.size(), score, score.warnings));
  }
  engrave(score);
  return score;
}

}  // namespace tonvel_interop::score
