// One note or chord of the score (ledger lines, heads with seconds set
// aside, accidentals in columns, dots, stem, flags, articulation), the stem
// rule, and the vector shapes of every accidental sign.

#include <algorithm>
#include <cmath>

#include "score/score_canvas.hpp"
#include "tonvel_base/saturate.hpp"
#include "tonvel_ui/core/score/score_renderer.hpp"

namespace tonvel_ui::core::score {
namespace {

// Note heads, in staff spaces: 1.28 wide, 0.86 high; a whole note's is
// 1.15 times wider. Heads lean: their long axis rises to the right.
constexpr double kHeadWidth = 1.28;
constexpr double kHeadHeight = 0.86;
constexpr double kWholeWidth = 1.28 * 1.15;
constexpr double kHeadTurn = -0.35;
// A head set aside by a second moves by a head's width less a hair.
constexpr double kSecondShift = 1.28 - 0.1;
// Stems reach 3.5 sp beyond the outermost head.
constexpr double kStemLength = 3.5;
// Alterations this close to a whole number are whole.
constexpr double kWholeAlter = 1e-9;
// Dots drawn at most per note (only a broken document asks for more).
constexpr std::int64_t kMostDots = 8;

// Whether two staff positions are one step apart, without overflowing at
// the ends of the range.
bool one_step(std::int64_t a, std::int64_t b) {
  __extension__ using Wide = __int128;
  const Wide d = static_cast<Wide>(a) - b;
  return d == 1 || d == -1;
}

bool within(std::int64_t a, std::int64_t b, std::int64_t steps) {
  __extension__ using Wide = __int128;
  const Wide d = static_cast<Wide>(a) - b;
  return d <= steps && d >= -steps;
}

}  // namespace

ScoreRenderer::Stem ScoreRenderer::stem(const ScoreElement& element, double x, const StaffGeometry& staff) const {
  const double s = sp();
  double low = staff.middle();
  double high = staff.middle();
  if (!element.pitches.empty()) {
    low = high = staff.y(element.pitches.front().position());
    for (const ScorePitch& p : element.pitches) {
      const double y = staff.y(p.position());
      low = std::max(low, y);
      high = std::min(high, y);
    }
  }
  const double side = (kHeadWidth / 2 - 0.06) * s;
  if (element.stem_up) return {x + side, low - 0.15 * s, std::min(staff.middle(), high - kStemLength * s), true};
  return {x - side, high + 0.15 * s, std::max(staff.middle(), low + kStemLength * s), false};
}

void ScoreRenderer::draw_chord(const ScoreElement& chord, double x, const std::optional<Stem>& beamed,
                               const StaffGeometry& staff, ScoreCanvas& c, const ScoreRenderOptions& options) const {
  const double s = sp();
  const std::vector<ScorePitch>& pitches = chord.pitches;

  // Ledger lines of every head, once each, centred on the chord's x.
  std::vector<std::int64_t> ledgers;
  for (const ScorePitch& p : pitches) {
    for (std::int64_t line : staff.ledger_lines(p.position())) {
      if (std::find(ledgers.begin(), ledgers.end(), line) == ledgers.end()) ledgers.push_back(line);
    }
  }
  if (!ledgers.empty()) {
    c.line_width = std::max(0.12 * s, 0.5);
    Outline lines;
    for (std::int64_t line : ledgers) lines.line(x - 0.85 * kHeadWidth * s, staff.y(line), x + 0.85 * kHeadWidth * s, staff.y(line));
    c.stroke_path(lines);
  }

  // Seconds: walking up the stem's way, a head one step from a head that
  // stays in place moves aside.
  std::vector<double> shift(pitches.size(), 0);
  bool any_shifted = false;
  {
    const std::size_t n = pitches.size();
    bool previous_shifted = false;
    for (std::size_t step = 0; step < n; ++step) {
      const std::size_t k = chord.stem_up ? step : n - 1 - step;
      const std::size_t before = chord.stem_up ? k - 1 : k + 1;
      const bool shifted =
          step > 0 && !previous_shifted && one_step(pitches[k].position(), pitches[before].position());
      if (shifted) shift[k] = (chord.stem_up ? kSecondShift : -kSecondShift) * s;
      any_shifted = any_shifted || shifted;
      previous_shifted = shifted;
    }
  }

  std::optional<std::int64_t> last_accidental;
  std::int64_t column = 0;
  for (std::size_t r = pitches.size(); r-- > 0;) {
    const ScorePitch& p = pitches[r];
    const std::int64_t position = p.position();
    const double y = staff.y(position);
    const double hx = x + shift[r];

    // The head, alone in the selection colour when selected.
    const Rgba head_colour = options.selected_note && *options.selected_note == p.note_id ? options.selection : c.fill;
    Outline head;
    FillRule rule = FillRule::nonZero;
    if (chord.note_type == ScoreNoteType::whole) {
      head.ellipse(hx, y, kWholeWidth / 2 * s, kHeadHeight / 2 * s, kHeadTurn);
      head.ellipse(hx, y, kWholeWidth * 0.5 / 2 * s, kHeadHeight * 0.72 / 2 * s, kHeadTurn + 0.9);
      rule = FillRule::evenOdd;
    } else if (chord.note_type == ScoreNoteType::half) {
      head.ellipse(hx, y, kHeadWidth / 2 * s, kHeadHeight / 2 * s, kHeadTurn);
      head.ellipse(hx, y, kHeadWidth * 0.78 / 2 * s, kHeadHeight * 0.42 / 2 * s, kHeadTurn);
      rule = FillRule::evenOdd;
    } else {
      head.ellipse(hx, y, kHeadWidth / 2 * s, kHeadHeight / 2 * s, kHeadTurn);
    }
    const Rgba ink = c.fill;
    c.fill = head_colour;
    c.fill_path(head, rule);
    c.fill = ink;

    // Accidentals stand in up to three columns left of the heads.
    if (p.show_accidental || std::fabs(p.alter - std::round(p.alter)) > kWholeAlter) {
      column = last_accidental && within(position, *last_accidental, 5) ? column + 1 : 0;
      last_accidental = position;
      draw_accidental(p.alter, x - kHeadWidth / 2 * s - 0.75 * s - 1.05 * s * static_cast<double>(column % 3), y, c);
    }

    // Dots stand in the space above a head on a line.
    const bool on_line = ((staff.top_position ^ position) & 1) == 0;
    const double dot_y = on_line ? y - 0.5 * s : y;
    const double dot_x = x + kHeadWidth / 2 * s + 0.65 * s + (chord.stem_up && any_shifted ? kHeadWidth * s : 0);
    for (std::int64_t j = 0; j < std::min(chord.dots, kMostDots); ++j) {
      c.fill_circle(dot_x + 0.55 * s * static_cast<double>(j), dot_y, 0.34 * s);
    }
  }

  const Stem st = beamed ? *beamed : stem(chord, x, staff);
  if (chord.note_type != ScoreNoteType::whole) {
    c.line_width = std::max(0.13 * s, 0.6);
    c.stroke_path(Outline().line(st.x, st.start, st.x, st.end));
  }
  if (!beamed) {
    const double d = st.up ? 1 : -1;
    const double t = st.x;
    for (int j = 0; j < flags(chord.note_type); ++j) {
      const double n = st.end + 0.8 * s * j * d;
      c.fill_path(Outline()
                      .move_to(t, n)
                      .cubic_to(t + 0.2 * s, n + s * d, t + 1.5 * s, n + 1.3 * s * d, t + s, n + 2.3 * s * d)
                      .cubic_to(t + 1.15 * s, n + 1.5 * s * d, t + 0.45 * s, n + 1.15 * s * d, t, n + 0.75 * s * d)
                      .close());
    }
  }
  draw_articulation(chord, x, beamed, staff, c);
}

void ScoreRenderer::draw_articulation(const ScoreElement& chord, double x, const std::optional<Stem>& beamed,
                                      const StaffGeometry& staff, ScoreCanvas& c) const {
  const double s = sp();
  const std::string& a = chord.articulation;
  double low = staff.y(chord.pitches.front().position());
  double high = low;
  for (const ScorePitch& p : chord.pitches) {
    low = std::max(low, staff.y(p.position()));
    high = std::min(high, staff.y(p.position()));
  }
  // On the side of the heads away from the stem.
  const double k = chord.stem_up ? low + 1.3 * s : high - 1.3 * s;
  const double d = chord.stem_up ? 1 : -1;
  c.line_width = 0.14 * s;
  if (a == "staccato" || a == "pizzicato") {
    c.fill_circle(x, k, 0.4 * s);
  } else if (a == "staccatissimo") {
    c.fill_path(Outline().polygon({{x - 0.22 * s, k + 0.4 * s * d}, {x + 0.22 * s, k + 0.4 * s * d}, {x, k - 0.35 * s * d}}));
  } else if (a == "tenuto") {
    c.stroke_path(Outline().line(x - 0.6 * s, k, x + 0.6 * s, k));
  } else if (a == "accent") {
    c.stroke_path(Outline().move_to(x - 0.65 * s, k - 0.4 * s).line_to(x + 0.65 * s, k).line_to(x - 0.65 * s, k + 0.4 * s));
  } else if (a == "marcato") {
    c.stroke_path(Outline().move_to(x - 0.5 * s, k + 0.5 * s).line_to(x, k - 0.5 * s).line_to(x + 0.5 * s, k + 0.5 * s));
  } else if (a == "tremolo") {
    // On the stem the note has or would have (a whole note's too).
    const Stem st = beamed ? *beamed : stem(chord, x, staff);
    const double mid = (st.start + st.end) / 2;
    c.line_width = 0.28 * s;
    Outline slashes;
    for (int i = -1; i <= 1; ++i) {
      slashes.line(st.x - 0.55 * s, mid + 0.55 * s * i + 0.2 * s, st.x + 0.55 * s, mid + 0.55 * s * i - 0.2 * s);
    }
    c.stroke_path(slashes);
  }
}

void ScoreRenderer::draw_accidental(double alter, double x, double y, ScoreCanvas& c) const {
  const double s = sp();
  auto at = [&](double u, double v) { return PointF{x + u * s, y + v * s}; };
  auto line = [&](Outline& path, double u1, double v1, double u2, double v2) {
    const PointF a = at(u1, v1), b = at(u2, v2);
    path.line(a.x, a.y, b.x, b.y);
  };
  auto quad = [&](std::initializer_list<PointF> corners) {
    Outline path;
    bool first = true;
    for (PointF p : corners) {
      const PointF q = at(p.x, p.y);
      first ? path.move_to(q.x, q.y) : path.line_to(q.x, q.y);
      first = false;
    }
    c.fill_path(path.close());
  };
  auto flat = [&](double offset, double mirror) {
    c.line_width = 0.12 * s;
    Outline stem_line;
    line(stem_line, mirror * (offset - 0.3), -1.75, mirror * (offset - 0.3), 0.55);
    c.stroke_path(stem_line);
    auto p = [&](double u, double v) { return at(mirror * (offset + u), v); };
    const PointF a = p(-0.3, -0.25), c1 = p(0.75, -0.75), c2 = p(0.45, 0.25), b = p(-0.3, 0.55);
    const PointF c3 = p(0.15, 0.2), c4 = p(0.3, -0.4), e = p(-0.3, -0.05);
    c.fill_path(Outline().move_to(a.x, a.y).cubic_to(c1.x, c1.y, c2.x, c2.y, b.x, b.y).cubic_to(c3.x, c3.y, c4.x, c4.y, e.x, e.y).close());
  };
  auto sharp = [&](int strokes) {
    c.line_width = 0.12 * s;
    Outline lines;
    for (double o : strokes == 1 ? std::vector<double>{0} : std::vector<double>{-0.22, 0.22}) {
      line(lines, o, -1.35 - o / 4, o, 1.35 - o / 4);
    }
    c.stroke_path(lines);
    const double h = strokes == 1 ? 0.36 : 0.52;
    for (double v : {-0.42, 0.42}) quad({{-h, v + 0.14}, {h, v - 0.14}, {h, v + 0.12}, {-h, v + 0.4}});
  };
  auto natural = [&] {
    c.line_width = 0.12 * s;
    Outline lines;
    line(lines, -0.26, -1.4, -0.26, 0.62);
    line(lines, 0.26, -0.62, 0.26, 1.4);
    c.stroke_path(lines);
    for (double v : {-0.38, 0.38}) quad({{-0.26, v + 0.2}, {0.26, v - 0.06}, {0.26, v + 0.2}, {-0.26, v + 0.46}});
  };
  auto sign = [&](std::int64_t w) {
    switch (w) {
      case 1: sharp(2); break;
      case 2: {
        c.line_width = 0.2 * s;
        Outline cross;
        line(cross, -0.4, -0.4, 0.4, 0.4);
        line(cross, -0.4, 0.4, 0.4, -0.4);
        c.stroke_path(cross);
        break;
      }
      case -1: flat(0, 1); break;
      case -2:
        flat(-0.42, 1);
        flat(0.42, 1);
        break;
      default: natural(); break;
    }
  };

  // Halves round away from zero: 0.5 is a sharp lowered, 1.5 a double
  // sharp lowered.
  const double nearest = std::round(alter);
  const std::int64_t w = tonvel_base::saturating_cast<std::int64_t>(nearest);
  if (std::fabs(alter - nearest) <= kWholeAlter) {
    sign(w);
    return;
  }
  if (w == 0) {
    if (alter > 0) {
      sharp(1);
    } else {
      flat(0, -1);
    }
    return;
  }
  sign(w);
  c.line_width = 0.1 * s;
  const double v = alter > static_cast<double>(w) ? -1 : 1;
  Outline arrow;
  line(arrow, 0, 1.5 * v, 0, 2.1 * v);
  const PointF a = at(-0.25, 1.8 * v), b = at(0, 2.1 * v), e = at(0.25, 1.8 * v);
  arrow.move_to(a.x, a.y).line_to(b.x, b.y).line_to(e.x, e.y);
  c.stroke_path(arrow);
}

}  // namespace tonvel_ui::core::score
