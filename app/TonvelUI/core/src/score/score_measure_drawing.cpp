// What stands inside one measure of one staff: the voices with their rests,
// beam groups, chords, ties and tuplet brackets. Single chords are drawn by
// score_chord_drawing.cpp.

#include <algorithm>
#include <cmath>

#include "score/score_canvas.hpp"
#include "tonvel_ui/core/score/score_renderer.hpp"

namespace tonvel_ui::core::score {
namespace {

// A note head's half width, in staff spaces.
constexpr double kHeadHalf = 0.64;
// Room between a head and the end of a tie at it, in staff spaces.
constexpr double kTieGap = 0.15;
// Rest dots drawn at most (only a broken document asks for more).
constexpr std::int64_t kMostRestDots = 8;

// A voice sounds when at least one of its elements has a pitch. Rests alone do not count.
bool sounds(const std::vector<ScoreElement>& voice) {
  return std::any_of(voice.begin(), voice.end(), [](const ScoreElement& e) { return !e.pitches.empty(); });
}

// An element has as many beams as flags() gives for its note type.
int beam_count(const ScoreElement& e) { return flags(e.note_type); }

// Hooks, top and bottom of a flagged rest, in staff spaces.
struct FlaggedRest {
  int hooks;
  double top;
  double bottom;
};

// Whole, half and quarter rests are drawn separately in draw_rest, so only shorter types reach
// this. Every type not listed falls to the five-hook case.
FlaggedRest flagged_rest(ScoreNoteType type) {
  switch (type) {
    case ScoreNoteType::eighth: return {1, 0.5, 1.0};
    case ScoreNoteType::sixteenth: return {2, 0.5, 1.6};
    case ScoreNoteType::thirtySecond: return {3, 1.5, 1.6};
    case ScoreNoteType::sixtyFourth: return {4, 1.5, 1.6};
    default: return {5, 1.5, 1.6};
  }
}

}  // namespace

// Example of the centred rest: a measure at x 200 with its first onset at 15 and width 115 puts
// the rest at 200 + (15 + 115) / 2 = 265. The duration must equal the measure's length within
// 1e-12, and the index must be in range, before the measure is read.
double ScoreRenderer::element_x(const ScoreElement& element, const MeasureLayout& measure) const {
  // A rest that fills the whole measure stands midway between the first
  // onset and the right barline.
  if (element.pitches.empty() && element.offset.num == 0 && measure.index < score_.measures.size() &&
      std::fabs(element.duration.value() - score_.measures[measure.index].length.value()) < 1e-12) {
    const double first = measure.onsets.empty() ? 0 : measure.onsets.front().x;
    return measure.x + (first + measure.width) / 2;
  }
  return measure.position_of(element.offset.value());
}

void ScoreRenderer::draw_part_measure(const ScorePartMeasure& contents, const MeasureLayout& measure,
                                      const SystemLayout& system, const StaffGeometry& staff, ScoreCanvas& c,
                                      const ScoreRenderOptions& options) const {
  const double s = sp();
  // Counted once, so that rest placement and the skipping of rest-only voices are decided per
  // measure, not per voice.
  const auto sounding = std::count_if(contents.voices.begin(), contents.voices.end(), sounds);
  for (std::size_t v = 0; v < contents.voices.size(); ++v) {
    const std::vector<ScoreElement>& voice = contents.voices[v];
    // Voices of rests alone are left out beside a sounding voice.
    if (sounding >= 1 && !sounds(voice)) continue;
    // Rests stay on the middle line unless two or more voices sound. Then even-numbered voices
    // move 1.5 spaces up (smaller y) and odd-numbered ones 1.5 spaces down.
    const double rest_offset = sounding < 2 ? 0 : (v % 2 == 0 ? -1.5 * s : 1.5 * s);
    const double rest_line = staff.middle() + rest_offset;
    // One slot per element. draw_beams fills the slots of beamed elements before any chord is
    // drawn, so draw_chord and draw_tuplets see stems lengthened to the beam. Other slots stay
    // empty.
    std::vector<std::optional<Stem>> stems(voice.size());
    draw_beams(voice, measure, staff, stems, c);
    for (std::size_t i = 0; i < voice.size(); ++i) {
      const ScoreElement& e = voice[i];
      const double x = element_x(e, measure);
      if (e.pitches.empty()) {
        draw_rest(e, x, rest_line, c);
      } else {
        draw_chord(e, x, stems[i], staff, c, options);
        draw_ties(voice, i, x, measure, system, staff, c);
      }
    }
    // Tuplets come after the chords and beams so their bracket can be placed above the final
    // stems.
    draw_tuplets(voice, measure, staff, stems, c);
  }
}

// Elements that are not a group's "begin" are passed over. The scan resumes after each group's
// last member, so groups never overlap.
void ScoreRenderer::draw_beams(const std::vector<ScoreElement>& voice, const MeasureLayout& measure,
                               const StaffGeometry& staff, std::vector<std::optional<Stem>>& stems,
                               ScoreCanvas& c) const {
  std::size_t i = 0;
  while (i < voice.size()) {
    if (voice[i].beam != ScoreBeam::begin) {
      ++i;
      continue;
    }
    // A group runs to the first "end" after its "begin", or to the voice's
    // last element.
    std::size_t last = i + 1;
    while (last < voice.size() && voice[last].beam != ScoreBeam::end) ++last;
    // A "begin" with no "end" runs to the voice's last element. A "begin" that is itself the last
    // element forms a group of one.
    if (last == voice.size()) last = voice.size() - 1;
    draw_beam_group(voice, i, last, measure, staff, stems, c);
    i = last + 1;
  }
}

void ScoreRenderer::draw_beam_group(const std::vector<ScoreElement>& voice, std::size_t first, std::size_t last,
                                    const MeasureLayout& measure, const StaffGeometry& staff,
                                    std::vector<std::optional<Stem>>& stems, ScoreCanvas& c) const {
  const double s = sp();
  std::vector<Stem> group;
  // The stems start from each element's position and are then overwritten below with ends that lie
  // on the beam.
  for (std::size_t k = first; k <= last; ++k) group.push_back(stem(voice[k], element_x(voice[k], measure), staff));

  // The beam's slope, flattened to a quarter of its width and at most
  // 1.2 sp of rise.
  const double x1 = group.front().x;
  const double e1 = group.front().end;
  const double x2 = group.back().x;
  const double e2 = group.back().end;
  // Example: with stems at x 0 and 40, s 10, and ends at 100 and 130, the most rise is min(10, 12)
  // = 10. The 30 difference exceeds it, so the beam ends at 110.
  const double most_rise = std::min(std::fabs(x2 - x1) / 4, 1.2 * s);
  const double end = std::fabs(e2 - e1) > most_rise ? (e2 > e1 ? e1 + most_rise : e1 - most_rise) : e2;
  // A group of one has x2 equal to x1, and the beam stays level at the first end.
  auto line_y = [&](double x) { return x2 == x1 ? e1 : e1 + (end - e1) * (x - x1) / (x2 - x1); };

  // The whole beam keeps 2.6 sp from every head it joins.
  const bool up = group.front().up;
  double shortfall = 0;
  for (const Stem& st : group) {
    const double y = line_y(st.x);
    // Shortfall is how far the beam line must move away from the heads so that every stem start is
    // at least 2.6 spaces from it. It is never negative, so the beam only ever moves away from the
    // heads.
    shortfall = std::max(shortfall, up ? y - (st.start - 2.6 * s) : (st.start + 2.6 * s) - y);
  }
  const double shift = up ? -shortfall : shortfall;
  auto beam_y = [&](double x) { return line_y(x) + shift; };
  for (std::size_t k = 0; k < group.size(); ++k) {
    group[k].end = beam_y(group[k].x);
    // Stored per element, so draw_chord draws stems that reach the beam, and draw_tuplets clears
    // them.
    stems[first + k] = group[k];
  }

  // The sign makes each band and each further level grow from the beam line toward the heads. With
  // up stems that means downward, toward larger y.
  const double d = up ? 1 : -1;
  const double thickness = 0.5 * s * d;
  auto band = [&](double xa, double xb, double offset) {
    c.fill_path(Outline().polygon({{xa, beam_y(xa) + offset},
                                {xb, beam_y(xb) + offset},
                                {xb, beam_y(xb) + offset + thickness},
                                {xa, beam_y(xa) + offset + thickness}}));
  };
  band(x1, x2, 0);

  int most = 0;
  for (std::size_t k = first; k <= last; ++k) most = std::max(most, beam_count(voice[k]));
  // Level 0 is the full band above. Each further level is offset 0.75 spaces toward the heads.
  // Example with eighth, sixteenth, sixteenth: at level 1 the first is skipped, the second joins
  // the third, and the third draws nothing because the segment from its neighbour already reaches
  // it.
  for (int level = 1; level < most; ++level) {
    const double offset = 0.75 * s * level * d;
    for (std::size_t k = 0; k < group.size(); ++k) {
      if (beam_count(voice[first + k]) <= level) continue;
      const bool next = k + 1 < group.size();
      if (next && beam_count(voice[first + k + 1]) > level) {
        band(group[k].x, group[k + 1].x, offset);
      } else if (k > 0 && beam_count(voice[first + k - 1]) > level) {
        // The segment from the previous member already reaches this stem.
      } else if (next) {
        // A lone member with more beams than both neighbours gets a 1.1-space stub pointing at the
        // next stem. The last member's stub points back instead.
        band(group[k].x, group[k].x + 1.1 * s, offset);
      } else {
        band(group[k].x - 1.1 * s, group[k].x, offset);
      }
    }
  }
}

void ScoreRenderer::draw_rest(const ScoreElement& rest, double x, double y, ScoreCanvas& c) const {
  const double s = sp();
  auto at = [&](double u, double v) { return PointF{x + u * s, y + v * s}; };
  switch (rest.note_type) {
    // y is the rest line. The whole rest hangs from one space above it, and the half rest sits on
    // it.
    case ScoreNoteType::whole: c.fill_rect(x - 0.6 * s, y - s, 1.2 * s, 0.5 * s); break;
    case ScoreNoteType::half: c.fill_rect(x - 0.6 * s, y - 0.5 * s, 1.2 * s, 0.5 * s); break;
    case ScoreNoteType::quarter: {
      c.line_width = 0.16 * s;
      const PointF a = at(-0.25, -1.45), b = at(0.3, -0.65), d = at(-0.28, 0.05), e = at(0.32, 0.75);
      c.stroke_path(Outline().move_to(a.x, a.y).line_to(b.x, b.y).line_to(d.x, d.y).line_to(e.x, e.y), LineJoin::round);
      c.line_width = 0.34 * s;
      const PointF f = at(0.02, -0.55), g = at(-0.1, -0.1);
      c.stroke_path(Outline().line(f.x, f.y, g.x, g.y));
      c.line_width = 0.16 * s;
      const PointF k1 = at(-0.55, 0.55), k2 = at(-0.45, 1.3), h = at(0.1, 1.5);
      c.stroke_path(Outline().move_to(e.x, e.y).cubic_to(k1.x, k1.y, k2.x, k2.y, h.x, h.y));
      break;
    }
    default: {
      const FlaggedRest r = flagged_rest(rest.note_type);
      const double top = y - r.top * s;
      c.line_width = 0.13 * s;
      // The stem slants 0.32 of a space sideways per space of height. Each hook sits one space
      // below the previous one, at the stem's x at that height.
      c.stroke_path(Outline().line(x + 0.45 * s, top, x + 0.45 * s - 0.32 * (r.top + r.bottom) * s, y + r.bottom * s));
      for (int j = 0; j < r.hooks; ++j) {
        const double hy = top + 0.12 * s + j * s;
        const double hx = x + 0.45 * s - 0.32 * (hy - top);
        c.fill_circle(hx - 0.95 * s + 0.23 * s, hy - 0.02 * s + 0.23 * s, 0.46 * s);
        c.line_width = 0.11 * s;
        c.stroke_path(Outline().move_to(hx - 0.7 * s, hy + 0.4 * s).quad_to(hx - 0.25 * s, hy + 0.45 * s, hx, hy - 0.05 * s));
      }
      break;
    }
  }
  // A zero or negative dot count draws no dots.
  for (std::int64_t j = 0; j < std::min(rest.dots, kMostRestDots); ++j) {
    c.fill_circle(x + 0.95 * s + 0.55 * s * static_cast<double>(j), y - 0.5 * s, 0.34 * s);
  }
}

void ScoreRenderer::draw_ties(const std::vector<ScoreElement>& voice, std::size_t index, double x,
                              const MeasureLayout& measure, const SystemLayout& system, const StaffGeometry& staff,
                              ScoreCanvas& c) const {
  const double s = sp();
  const ScoreElement& e = voice[index];
  // With stems up, ties curve below the heads (larger y), and with stems down they curve above,
  // starting 0.65 spaces off the head.
  const double d = e.stem_up ? 1 : -1;
  const double w = kHeadHalf * s;
  const double right_edge = measure.x + measure.width - 0.2 * s;
  for (const ScorePitch& p : e.pitches) {
    const double y0 = staff.y(p.position()) + 0.65 * s * d;
    if (p.tie_start) {
      const double from = x + w + kTieGap * s;
      // A tie with nowhere to end inside the system runs to just before the right barline. This
      // happens when its element is last in the voice and its measure is last in the system, or
      // when the next measure is not found there.
      double to = right_edge;
      if (index + 1 < voice.size()) {
        to = element_x(voice[index + 1], measure) - w - kTieGap * s;
      } else if (!system.measures.empty() && system.measures.back().index != measure.index) {
        // Into the next measure of the system, to its first onset.
        for (const MeasureLayout& next : system.measures) {
          if (next.index != measure.index + 1) continue;
          to = next.x + (next.onsets.empty() ? 0 : next.onsets.front().x) - w - kTieGap * s;
          break;
        }
      }
      // Ties too short to have a positive length are dropped.
      if (to > from) draw_tie(from, to, y0, d, c);
    }
    // A tie arriving from the previous system.
    if (p.tie_stop && index == 0 && !system.measures.empty() && system.measures.front().index == measure.index) {
      draw_tie(x - w - 2.2 * s, x - w - kTieGap * s, y0, d, c);
    }
  }
}

void ScoreRenderer::draw_tie(double from, double to, double y, double direction, ScoreCanvas& c) const {
  const double s = sp();
  const double length = to - from;
  // The arch height is 16% of the length, clamped to between 0.5 and 1.1 spaces. Example with s
  // 10: a length of 40 gives 6.4, which is raised to 5, and a length of 100 gives 16, which is
  // capped at 11.
  const double h = std::min(1.1 * s, std::max(0.5 * s, 0.16 * length)) * direction;
  // Signed like the direction, so the return curve lies further from the head than the first and
  // the crescent gains thickness outward.
  const double thick = 0.22 * s * direction;
  // A crescent: pointed at both ends, thickest in the middle.
  c.fill_path(Outline()
                  .move_to(from, y)
                  .cubic_to(from + length / 4, y + h, from + 3 * length / 4, y + h, to, y)
                  .cubic_to(from + 3 * length / 4, y + h + thick, from + length / 4, y + h + thick, from, y)
                  .close());
}

// A run is a stretch of consecutive elements with an equal tuplet ratio. An element without a
// tuplet, or with another ratio, ends it.
void ScoreRenderer::draw_tuplets(const std::vector<ScoreElement>& voice, const MeasureLayout& measure,
                                 const StaffGeometry& staff, const std::vector<std::optional<Stem>>& stems,
                                 ScoreCanvas& c) const {
  const double s = sp();
  std::size_t i = 0;
  while (i < voice.size()) {
    if (!voice[i].tuplet) {
      ++i;
      continue;
    }
    const ScoreTuplet ratio = *voice[i].tuplet;
    std::size_t end = i + 1;
    while (end < voice.size() && voice[end].tuplet == ratio) ++end;

    // Above the staff, the stems and the heads, whatever the stems do.
    double t = staff.top - 1.2 * s;
    bool unbeamed = false;
    for (std::size_t k = i; k < end; ++k) {
      const ScoreElement& e = voice[k];
      unbeamed = unbeamed || e.beam == ScoreBeam::none;
      if (e.pitches.empty()) continue;
      // A rest in the run adds nothing to t. A beamed element uses its stored beam stem, and any
      // other element computes its own stem.
      const Stem st = stems[k] ? *stems[k] : stem(e, element_x(e, measure), staff);
      t = std::min(t, std::min(st.start, st.end) - 0.9 * s);
      for (const ScorePitch& p : e.pitches) t = std::min(t, staff.y(p.position()) - 1.2 * s);
    }
    const double left = element_x(voice[i], measure) - kHeadHalf * s;
    const double right = element_x(voice[end - 1], measure) + kHeadHalf * s;
    const double mid = (left + right) / 2;
    const double hook = t + 0.5 * s;
    c.line_width = std::max(0.1 * s, 0.5);
    // The bracket is drawn only when some member is unbeamed and the run is wider than three
    // spaces. It leaves a 1.8-space gap at the middle for the number.
    if (unbeamed && right - left > 3 * s) {
      c.stroke_path(Outline()
                        .move_to(left, hook)
                        .line_to(left, t)
                        .line_to(mid - 0.9 * s, t)
                        .move_to(mid + 0.9 * s, t)
                        .line_to(right, t)
                        .line_to(right, hook));
    }
    c.text(std::to_string(ratio.actual), 1.5 * s, FontWeight::bold, true, c.fill, {mid, hook}, TextAnchor::baselineCentre);
    i = end;
  }
}

}  // namespace tonvel_ui::core::score
