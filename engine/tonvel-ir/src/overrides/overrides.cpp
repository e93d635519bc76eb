#include <algorithm>
#include <bit>
#include <compare>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include <fmt/format.h>

#include "tonvel_base/fault.hpp"
#include "tonvel_ir/overrides/overrides.hpp"

namespace tonvel_ir::overrides {
namespace {

using music::NoteEvent;
using music::Program;
using music::Track;
using time::Rational;

constexpr double kGainMin = -120.0;
constexpr double kGainMax = 24.0;
// A note edit still matches when the pitch moved by no more than this.
constexpr double kPitchTolerance = 1e-9;

// A value usable for a clamped field: present and finite.
std::optional<double> usable(const std::optional<double>& v, double lo, double hi) {
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return tonvel_base::clamp(*v, lo, hi);
}

// The first strip of each name; later ones of the same name are unreachable.
template <typename Strip>
std::unordered_map<std::string_view, std::size_t> index_by_name(const std::vector<Strip>& strips) {
  std::unordered_map<std::string_view, std::size_t> index;
  index.reserve(strips.size());
  for (std::size_t i = 0; i < strips.size(); ++i) index.emplace(strips[i].name, i);
  return index;
}

const std::size_t* find(const std::unordered_map<std::string_view, std::size_t>& index,
                        std::string_view name) {
  auto it = index.find(name);
  return it == index.end() ? nullptr : &it->second;
}

// Seconds of a note's start and end from the tempo map; an end that does
// not fit a Rational falls back to the start.
void set_seconds(NoteEvent& note, const time::TempoMap& tempo) {
  note.start_sec = tempo.seconds_at(note.start);
  note.end_sec = tempo.seconds_at(time::checked_add(note.start, note.duration).value_or(note.start));
}

// IEEE 754 totalOrder of doubles as a signed integer key: -NaN < -inf < … <
// -0.0 < +0.0 < … < +inf < +NaN.
std::int64_t total_order_key(double v) {
  auto bits = std::bit_cast<std::int64_t>(v);
  return bits ^ static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 63) >> 1);
}

bool note_before(const NoteEvent& a, const NoteEvent& b) {
  if (auto c = a.start <=> b.start; c != 0) return c < 0;
  std::int64_t pa = total_order_key(a.pitch), pb = total_order_key(b.pitch);
  if (pa != pb) return pa < pb;
  return a.id < b.id;
}

// Stable sort by (start, pitch, id). Notes are large records, so positions
// are sorted and each note is then moved once.
void sort_notes(std::vector<NoteEvent>& notes) {
  if (std::is_sorted(notes.begin(), notes.end(), note_before)) return;
  std::vector<std::size_t> order(notes.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return note_before(notes[a], notes[b]); });
  // Apply the permutation in place, cycle by cycle: position j receives the
  // note at order[j].
  std::vector<bool> placed(notes.size(), false);
  for (std::size_t i = 0; i < notes.size(); ++i) {
    if (placed[i]) continue;
    NoteEvent held = std::move(notes[i]);
    std::size_t j = i;
    while (true) {
      placed[j] = true;
      std::size_t from = order[j];
      if (from == i) {
        notes[j] = std::move(held);
        break;
      }
      notes[j] = std::move(notes[from]);
      j = from;
    }
  }
}

// Finds a track's notes by the lower 32 bits of their ids, built on first
// use so that a hundred thousand edits cost one pass per edited track.
class NoteFinder {
 public:
  explicit NoteFinder(const Program& program) : program_(program), index_(program.tracks.size()) {}

  const std::size_t* find(std::size_t track, std::uint32_t number) {
    auto& map = index_[track];
    if (!map) {
      map.emplace();
      const auto& notes = program_.tracks[track].notes;
      map->reserve(notes.size());
      for (std::size_t i = 0; i < notes.size(); ++i) {
        map->emplace(static_cast<std::uint32_t>(notes[i].id & 0xFFFFFFFFu), i);
      }
    }
    auto it = map->find(number);
    return it == map->end() ? nullptr : &it->second;
  }

 private:
  const Program& program_;
  std::vector<std::optional<std::unordered_map<std::uint32_t, std::size_t>>> index_;
};

}  // namespace

std::vector<OverrideConflict> Overrides::apply(Program& program) const {
  std::vector<OverrideConflict> conflicts;
  auto conflict = [&](const char* kind, std::size_t k, std::string reason) {
    conflicts.push_back(OverrideConflict{kind, static_cast<std::uint32_t>(k), std::move(reason)});
  };
  const auto tracks_by_name = index_by_name(program.tracks);

  // 1. Strips. A name shared by a track and a bus reaches the track.
  const auto buses_by_name = index_by_name(program.buses);
  for (std::size_t k = 0; k < strips.size(); ++k) {
    const StripOverride& s = strips[k];
    auto gain = usable(s.gain_db, kGainMin, kGainMax);
    auto pan = usable(s.pan, -1.0, 1.0);
    if (s.strip == "master") {
      if (gain) program.master.gain_db = *gain;
    } else if (const std::size_t* t = find(tracks_by_name, s.strip)) {
      Track& track = program.tracks[*t];
      if (gain) track.gain_db = *gain;
      if (pan) track.pan = *pan;
      if (s.mute) track.mute = *s.mute;
      if (s.solo) track.solo = *s.solo;
    } else if (const std::size_t* b = find(buses_by_name, s.strip)) {
      music::Bus& bus = program.buses[*b];
      if (gain) bus.gain_db = *gain;
      if (pan) bus.pan = *pan;
      if (s.mute) bus.mute = *s.mute;
    } else {
      conflict("strip", k, fmt::format("no track or bus named '{}' in the code any more", s.strip));
    }
  }

  // 2. Note edits. Notes keep their positions in this step, so the
  // positions remembered for deletion stay valid.
  NoteFinder finder(program);
  std::vector<std::pair<std::size_t, std::size_t>> deletions;
  for (std::size_t k = 0; k < notes.size(); ++k) {
    const NoteOverride& edit = notes[k];
    const std::size_t* t = find(tracks_by_name, edit.track);
    if (!t) {
      conflict("note", k, fmt::format("no track named '{}' in the code any more", edit.track));
      continue;
    }
    const std::size_t* n = finder.find(*t, edit.index);
    if (!n) {
      conflict("note", k, fmt::format("track '{}' has no note #{} any more", edit.track, edit.index));
      continue;
    }
    NoteEvent& note = program.tracks[*t].notes[*n];
    const std::optional<Rational> original = edit.original_start.reduced();
    if (!original || std::is_neq(note.notated_start <=> *original) ||
        !(std::fabs(note.pitch - edit.original_pitch) <= kPitchTolerance)) {
      conflict("note", k,
               fmt::format("note #{} of '{}' was changed in the code after this edit", edit.index,
                           edit.track));
      continue;
    }
    if (edit.deleted) {
      deletions.emplace_back(*t, *n);
      continue;
    }
    const std::optional<Rational> start = edit.start ? edit.start->reduced() : std::nullopt;
    if (start && start->num >= 0) {
      note.start = *start;
      note.notated_start = *start;
    }
    const std::optional<Rational> duration = edit.duration ? edit.duration->reduced() : std::nullopt;
    if (duration && duration->num > 0) {
      note.duration = *duration;
      note.notated_duration = *duration;
    }
    if (edit.pitch && std::isfinite(*edit.pitch)) note.pitch = tonvel_base::clamp(*edit.pitch, 0.0, 127.0);
    if (edit.velocity && std::isfinite(*edit.velocity)) {
      note.velocity = tonvel_base::clamp(*edit.velocity, 0.0f, 1.0f);
    }
    set_seconds(note, program.tempo_map);
  }

  // 3. Deletions, each note once. Removing per track in one compacting pass
  // gives the same result as removing the pairs one by one from the back.
  std::stable_sort(deletions.begin(), deletions.end(), std::greater<>());
  deletions.erase(std::unique(deletions.begin(), deletions.end()), deletions.end());
  for (std::size_t i = 0; i < deletions.size();) {
    std::size_t t = deletions[i].first;
    auto& track_notes = program.tracks[t].notes;
    std::vector<bool> doomed(track_notes.size(), false);
    for (; i < deletions.size() && deletions[i].first == t; ++i) doomed[deletions[i].second] = true;
    std::size_t kept = 0;
    for (std::size_t j = 0; j < track_notes.size(); ++j) {
      if (!doomed[j]) {
        if (kept != j) track_notes[kept] = std::move(track_notes[j]);
        ++kept;
      }
    }
    track_notes.resize(kept);
  }

  // 4. Added notes. Bit 31 of the lower id half marks a studio note; the
  // lower bits hold its position in `added`.
  for (std::size_t k = 0; k < added.size(); ++k) {
    const AddedNote& a = added[k];
    const std::size_t* t = find(tracks_by_name, a.track);
    if (!t) {
      conflict("added", k, fmt::format("no track named '{}' in the code any more", a.track));
      continue;
    }
    const std::optional<Rational> start = a.start.reduced();
    const std::optional<Rational> duration = a.duration.reduced();
    if (!start || start->num < 0 || !duration || duration->num <= 0 || !std::isfinite(a.pitch) ||
        !std::isfinite(a.velocity)) {
      conflict("added", k, "the added note has an invalid position, length, pitch or velocity");
      continue;
    }
    Track& track = program.tracks[*t];
    NoteEvent note;
    note.id = (static_cast<std::uint64_t>(track.id) << 32) | 0x80000000u | static_cast<std::uint64_t>(k);
    note.start = *start;
    note.notated_start = *start;
    note.duration = *duration;
    note.notated_duration = *duration;
    set_seconds(note, program.tempo_map);
    note.pitch = tonvel_base::clamp(a.pitch, 0.0, 127.0);
    note.velocity = tonvel_base::clamp(a.velocity, 0.0f, 1.0f);
    note.voice = 0;
    note.articulation = music::Articulation::Normal;
    note.span = track.span;
    track.notes.push_back(std::move(note));
  }

  // 5. Order, whenever notes were edited or added (applied or not).
  if (!notes.empty() || !added.empty()) {
    for (Track& track : program.tracks) sort_notes(track.notes);
  }

  program.refresh_stats();
  return conflicts;
}

}  // namespace tonvel_ir::overrides
