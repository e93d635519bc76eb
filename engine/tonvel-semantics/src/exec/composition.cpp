// One composition run: composition statements first, then the tracks, then
// the tempo map and the assembly of the program.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "eval/guards.hpp"
#include "exec/internal.hpp"
#include "tonvel_base/number_text.hpp"

namespace tonvel_semantics::exec {

namespace {

namespace music = tonvel_ir::music;
using tonvel_ir::time::TempoMap;
using tonvel_ir::time::TempoPoint;
using tonvel_base::message_number_text;

// Both kinds of track statement run in the second pass.
bool is_track(const ast::Stmt& s) {
  return ast::holds<ast::TrackStmt>(s.kind) ||
         ast::holds<ast::AudioTrackStmt>(s.kind);
}

// The tempo map of the collected tempo events; nothing after M4004 or M4003.
std::optional<TempoMap> tempo_map(Builder& b) {
  // The stable sort keeps statement order among events at one position.
  std::vector<TempoEvent> events = b.comp.tempo_events;
  std::stable_sort(events.begin(), events.end(), [](const TempoEvent& x, const TempoEvent& y) {
    return x.position < y.position;
  });
  TempoMap map;
  double carried = 120.0;
  std::optional<std::pair<Rational, double>> last_set;
  for (const TempoEvent& e : events) {
    if (e.kind == TempoEvent::Kind::Set) {
      // Two Sets at one position conflict only if their bpm differ by more than 1e-9. Ramp events
      // in between do not reset last_set.
      if (last_set && last_set->first == e.position && std::fabs(last_set->second - e.bpm) > 1e-9) {
        b.ev.err_hint("M4004", e.span,
                      fmt::format("two different tempos ({} and {} bpm) are set at position {}",
                                  message_number_text(last_set->second), message_number_text(e.bpm),
                                  e.position.text()),
                      "set the tempo of a position once, preferably at composition level");
        return std::nullopt;
      }
      last_set = std::pair{e.position, e.bpm};
    }
    const bool ramp_start = e.kind == TempoEvent::Kind::RampStart;
    // A ramp start takes the tempo carried from the event before it, or 120 if there is none.
    // After a set of 100, a ramp to 140 from 4 to 6 gives a point at 4 with 100 and the ramp flag,
    // then a point at 6 with 140.
    const double bpm = ramp_start ? carried : e.bpm;
    // Events at one position merge into one point: the later bpm wins, and the ramp flag stays if
    // any of them set it.
    if (!map.points.empty() && map.points.back().at == e.position) {
      map.points.back().bpm = bpm;
      map.points.back().ramp = map.points.back().ramp || ramp_start;
    } else {
      map.points.push_back(TempoPoint{e.position, bpm, Rational{1, 4}, ramp_start});
    }
    carried = bpm;
  }
  // A map that does not start at zero gets a 120 bpm point there. Each point uses a quarter-note
  // beat.
  if (map.points.empty() || map.points.front().at != Rational{0, 1}) {
    map.points.insert(map.points.begin(), TempoPoint{Rational{0, 1}, 120.0, Rational{1, 4}, false});
  }
  // The last point has nothing to ramp towards.
  map.points.back().ramp = false;
  if (auto ok = map.validate(); !ok) {
    b.ev.err("M4003", b.comp.title_span, fmt::format("invalid tempo map: {}", ok.error()));
    return std::nullopt;
  }
  return map;
}

music::Output output_of(const Routing& r) {
  return r.output ? music::Output::to_bus(*r.output) : music::Output::master();
}

std::vector<music::AutomationLane> lanes_of(const Strip& s, const TempoMap& map) {
  std::vector<music::AutomationLane> out;
  for (const PendingLane& l : s.lanes) out.push_back(to_lane(l, map));
  return out;
}

// Bus names become indices for routing, and every position gets seconds from the finished map.
// Returns nothing if anything stopped the evaluator, including routing errors reported along the
// way.
std::optional<music::Program> assemble(Builder& b, TempoMap map) {
  Comp& c = b.comp;
  music::Program p = music::Program::empty(c.title);
  p.language_version = "0.1";
  p.tempo_map = std::move(map);
  p.signatures.clear();
  for (const eval::SignatureAt& s : b.music.signatures) {
    p.signatures.push_back({s.position, s.numerator, s.denominator});
  }
  p.key = b.music.key;
  p.seed = c.seed;
  p.tuning_hz = c.tuning;

  std::unordered_map<std::string, uint32_t> bus_index;
  for (uint32_t i = 0; i < c.buses.size(); ++i) bus_index.emplace(c.buses[i].name, i);

  const TempoMap& tm = p.tempo_map;
  for (TrackBuild& t : c.tracks) {
    Routing r = routing(b.ev, t.strip, bus_index, false, 0);
    // A note overflow recorded on a track is reported here and ends assembly.
    if (t.overflow) {
      b.ev.overflow(*t.overflow);
      return std::nullopt;
    }
    music::Track out;
    out.id = t.index;
    out.name = t.name;
    out.kind = t.kind == TrackKind::Instrument ? music::TrackKind::Instrument
                                               : music::TrackKind::Audio;
    if (t.kind == TrackKind::Instrument && t.instrument) out.instrument = *t.instrument;
    out.gain_db = t.strip.gain_db;
    out.pan = t.strip.pan;
    out.mute = t.strip.mute;
    out.solo = t.strip.solo;
    out.effects = t.strip.effects;
    out.sends = std::move(r.sends);
    out.output = output_of(r);
    out.notes = std::move(t.placed);
    set_note_seconds(out.notes, tm);
    for (const PendingClip& clip : t.clips) out.clips.push_back(to_audio_clip(clip, tm));
    out.automation = lanes_of(t.strip, tm);
    out.score_transposition = t.score_transposition;
    out.span = t.span;
    p.tracks.push_back(std::move(out));
  }
  for (uint32_t i = 0; i < c.buses.size(); ++i) {
    const BusBuild& bus = c.buses[i];
    Routing r = routing(b.ev, bus.strip, bus_index, true, i);
    music::Bus out;
    out.id = i;
    out.name = bus.name;
    out.gain_db = bus.strip.gain_db;
    out.pan = bus.strip.pan;
    out.mute = bus.strip.mute;
    out.effects = bus.strip.effects;
    out.sends = std::move(r.sends);
    out.output = output_of(r);
    out.automation = lanes_of(bus.strip, tm);
    out.span = bus.span;
    p.buses.push_back(std::move(out));
  }
  p.master.sample_rate = c.sample_rate;
  p.master.gain_db = c.master.gain_db;
  p.master.peak_limit_db = c.limiter ? std::optional<double>(c.ceiling_db) : std::nullopt;
  p.master.effects = c.master.effects;
  p.master.automation = lanes_of(c.master, tm);
  for (const MarkerBuild& m : c.markers) {
    p.markers.push_back({m.name, m.position, tm.seconds_at(m.position), m.span});
  }
  // Stable, so markers at one position keep statement order.
  std::stable_sort(p.markers.begin(), p.markers.end(),
                   [](const music::Marker& x, const music::Marker& y) { return x.at < y.at; });
  p.refresh_stats();
  // A program with no tracks is still returned, with a warning.
  if (p.tracks.empty()) {
    b.ev.warn("M4014", c.title_span, "this composition has no track, so it is silent");
  }
  if (b.ev.stopped()) return std::nullopt;
  return p;
}

}  // namespace

// NaN sorts after every number: it is never before anything, and each non-NaN value is before it.
// This keeps the ordering usable for sorting.
bool pitch_before(double x, double y) {
  if (std::isnan(x)) return false;
  if (std::isnan(y)) return true;
  return x < y;
}

Routing routing(Evaluator& a, const Strip& strip,
                const std::unordered_map<std::string, uint32_t>& buses, bool is_bus,
                uint32_t own_index) {
  std::vector<std::string_view> names;
  for (const auto& [name, idx] : buses) names.push_back(name);
  // Sorted so the suggestions do not depend on hash-map order.
  std::sort(names.begin(), names.end());
  Routing out;
  // A bad send is reported and skipped, and the loop goes on so each one is reported. own_index
  // matters only when is_bus is set.
  for (const PendingSend& s : strip.sends) {
    auto it = buses.find(s.bus);
    if (it == buses.end()) {
      a.unknown("S2001", "bus", s.bus, s.span, names);
      continue;
    }
    if (is_bus && it->second == own_index) {
      a.err("G5001", s.span, fmt::format("bus '{}' cannot send to itself", s.bus));
      continue;
    }
    out.sends.push_back({it->second, s.gain_db, s.pre_fader});
  }
  // With no output, or a refused one, out.output stays empty and output_of routes to the master.
  if (strip.output) {
    auto it = buses.find(strip.output->bus);
    if (it == buses.end()) {
      a.unknown("S2001", "bus", strip.output->bus, strip.output->span, names);
    } else if (is_bus && it->second == own_index) {
      a.err("G5001", strip.output->span,
            fmt::format("bus '{}' cannot output to itself", strip.output->bus));
    } else {
      out.output = it->second;
    }
  }
  return out;
}

// Resets the builder and the random stream, then makes two passes sharing one cursor. Every
// non-track statement runs first, wherever it appears, so composition settings are in place before
// any track body runs. Then the tracks run.
std::optional<music::Program> run_composition(Builder& b, const ast::CompositionItem& item) {
  b.comp = Comp{};
  b.comp.title = item.title.value;
  b.comp.title_span = item.title.span;
  b.ev.rng().state = eval::SplitMix64::kGamma;
  b.track.reset();
  b.strip = Strip{};

  Cursor cur;
  {
    eval::ScopePush scope(b.ev);
    for (const ast::Stmt& s : item.body.stmts) {
      if (b.ev.stopped()) break;
      if (!is_track(s)) exec_stmt(b, s, ExecContext::Composition, cur);
    }
    // The swing left after the first pass becomes the composition's default.
    b.comp.swing_active = cur.swing_active;
    b.comp.swing_ratio = cur.swing_ratio;
    b.comp.swing_unit = cur.swing_unit;
    for (const ast::Stmt& s : item.body.stmts) {
      if (b.ev.stopped()) break;
      if (is_track(s)) exec_stmt(b, s, ExecContext::Composition, cur);
    }
  }
  b.spare_notes.release();
  if (b.ev.stopped()) return std::nullopt;
  auto map = tempo_map(b);
  if (!map) return std::nullopt;
  return assemble(b, std::move(*map));
}

}  // namespace tonvel_semantics::exec
