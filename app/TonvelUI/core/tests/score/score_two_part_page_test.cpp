// One page of a two-part score drawn whole, compared as geometry: the key
// signature on both staves, a tie across systems, a triplet, a sixteenth's
// stub beam, a chord with a second and three accidentals, and quarter-tone
// and three-quarter-tone alterations.

#include <gtest/gtest.h>

#include "score/score_canvas.hpp"
#include "score/score_drawing_support.hpp"

namespace tonvel_ui::core::score {
namespace {

using namespace test_support;

// Like pitch, but with show_accidental set, so the chord and quarter-tone measures draw the signs
// whose strokes the tests look for.
ScorePitch shown(std::int64_t step, std::int64_t octave, double alter, std::uint64_t id = 0) {
  ScorePitch p = pitch(step, octave, alter, id);
  p.show_accidental = true;
  return p;
}

// A note on pitch(0, 5) with a beam role; in measure 1 a begin on the eighth and an end on the
// sixteenth give one primary beam plus the sixteenth's stub.
ScoreElement beamed(Ratio at, Ratio length, ScoreNoteType type, ScoreBeam beam) {
  ScoreElement e = note(at, length, type, {pitch(0, 5)});
  e.beam = beam;
  return e;
}

// The k-th of three triplet quarters on pitch(6, 4) filling the first half measure: each starts at
// k/6 and lasts 1/6, with ScoreTuplet{3, 2} for three in the time of two, so k = 2 starts at 1/3.
ScoreElement triplet(std::int64_t k) {
  ScoreElement e = note({k, 6}, {1, 6}, ScoreNoteType::quarter, {pitch(6, 4)});
  e.tuplet = ScoreTuplet{3, 2};
  return e;
}

// Builds the two-part document and lays it out once to learn which measure ends the first system.
// It then marks a tie from that measure into the next and only then draws the page; the tests read
// the result through d().
class TwoPartPage : public ::testing::Test {
 protected:
  void SetUp() override {
    ScoreDocument doc;
    doc.title = "Duo";
    doc.fifths = -3;
    // Twelve whole-note measures, so the page holds at least two systems; the last argument is
    // true for the first measure only.
    for (int i = 0; i < 12; ++i) doc.measures.push_back(measure(i + 1, {1, 1}, i == 0));
    ScorePart flute = part("Flute");
    flute.measures.push_back(voice({triplet(0), triplet(1), triplet(2), note({1, 2}, {1, 2}, ScoreNoteType::half, {pitch(6, 4)})}));
    // Measure 1 holds the beamed eighth and sixteenth, a sixteenth rest at 3/16, then a note from
    // 1/4 to the end.
    flute.measures.push_back(voice({beamed({0, 1}, {1, 8}, ScoreNoteType::eighth, ScoreBeam::begin),
                                    beamed({1, 8}, {1, 16}, ScoreNoteType::sixteenth, ScoreBeam::end),
                                    rest({3, 16}, {1, 16}, ScoreNoteType::sixteenth),
                                    note({1, 4}, {3, 4}, ScoreNoteType::half, {pitch(6, 4)})}));
    // With step 0 as C, the chord is C sharp, D flat and G natural in octave 5, followed by a half
    // rest.
    flute.measures.push_back(voice({note({0, 1}, {1, 2}, ScoreNoteType::half, {shown(0, 5, 1), shown(1, 5, -1), shown(4, 5, 0)}),
                                    rest({1, 2}, {1, 2}, ScoreNoteType::half)}));
    std::vector<ScoreElement> quarter_tones;
    // The alterations in semitones, one per quarter of measure 3: up a quarter tone, down a
    // quarter tone, up three quarter tones, down three quarter tones.
    const double alters[] = {0.25, -0.25, 0.5, -1.5};
    for (int k = 0; k < 4; ++k) quarter_tones.push_back(note({k, 4}, {1, 4}, ScoreNoteType::quarter, {shown(6, 4, alters[k])}));
    flute.measures.push_back(voice(quarter_tones));
    // Measures 4 to 11 are plain four_quarters measures, which is where the tie must land.
    for (int i = 4; i < 12; ++i) flute.measures.push_back(four_quarters());
    ScorePart cello = part("Cello", "bass");
    for (int i = 0; i < 12; ++i) cello.measures.push_back(voice({note({0, 1}, {1, 1}, ScoreNoteType::whole, {pitch(0, 3)})}));
    doc.parts = {flute, cello};

    // The last note of the first system ties into the next system.
    const ScoreLayout layout = ScoreLayout::make(doc, ScorePaper::letter, ScoreStyle{});
    // The tie has to cross from the first system to the second, so a one-system layout stops the
    // fixture here.
    ASSERT_GE(layout.pages[0].systems.size(), 2u);
    tied = layout.pages[0].systems[0].measures.back().index;
    // Indices 0 to 3 are the hand-built measures, so the tie is only put on a four_quarters
    // measure.
    ASSERT_GE(tied, 4u);
    // The tie starts on the last element of the measure that ends system 1 and stops on the first
    // element of the next measure. Its two halves are therefore drawn on different systems.
    doc.parts[0].measures[tied].voices[0].back().pitches[0].tie_start = true;
    doc.parts[0].measures[tied + 1].voices[0].front().pitches[0].tie_stop = true;
    // Drawn is built from the edited document, so its drawing contains the tie; if an ASSERT above
    // ends SetUp early, drawn stays empty.
    drawn.emplace(doc);
  }

  const Drawn& d() const { return *drawn; }
  std::optional<Drawn> drawn;
  std::size_t tied = 0;
};

// The three flats sit in columns 1.05 sp apart, starting 3.9 sp past the system's left edge, each
// centred 0.5 sp into its column; flat k = 1 is centred at s.x + 5.45 sp. Places count half spaces
// down from the staff top, so place 4 is 2 sp down, and the bass staff's places are one space
// lower. Each flat is found by its stroke 0.3 sp left of centre, running from 1.75 sp above its
// line to 0.55 sp below.
TEST_F(TwoPartPage, KeySignatureOnBothStavesOfEverySystem) {
  for (const SystemLayout& s : d().layout.pages[0].systems) {
    for (std::size_t part = 0; part < 2; ++part) {
      const double top = s.staff_tops[part];
      const std::vector<int> places = part == 0 ? std::vector<int>{4, 1, 5} : std::vector<int>{6, 3, 7};
      for (std::size_t k = 0; k < 3; ++k) {
        const double x = s.x + 3.9 * kSp + 1.05 * kSp * static_cast<double>(k) + 0.5 * kSp;
        const double y = top + kSp * places[k] / 2;
        EXPECT_TRUE(has_segment(d().list, {x - 0.3 * kSp, y - 1.75 * kSp}, {x - 0.3 * kSp, y + 0.55 * kSp}))
            << "part " << part << " flat " << k;
      }
    }
  }
}

// The outgoing half runs from 0.79 sp right of the last note (at 3/4) to 0.2 sp short of the
// measure's right edge. Its bow is 0.16 of its length, held between 0.5 and 1.1 sp, so a 5 sp tie
// bows 0.8 sp and a 10 sp tie 1.1 sp. The closed outline returns along a second curve 0.22 sp
// deeper, which gives the tie its thickness.
TEST_F(TwoPartPage, TieAcrossSystems) {
  const MeasureLayout& m = d().measure(tied);
  const double last = d().x(tied, {3, 4});
  // Stems up on B4: the tie bends below, 0.65 sp under the head.
  const double y = d().staff(tied, 0).y(34) + 0.65 * kSp;
  const double from = last + 0.79 * kSp;
  const double to = m.x + m.width - 0.2 * kSp;
  const double length = to - from;
  const double h = std::min(1.1 * kSp, std::max(0.5 * kSp, 0.16 * length));
  const Path outgoing = Outline()
                            .move_to(from, y)
                            .cubic_to(from + length / 4, y + h, from + 3 * length / 4, y + h, to, y)
                            .cubic_to(from + 3 * length / 4, y + h + 0.22 * kSp, from + length / 4, y + h + 0.22 * kSp, from, y)
                            .close()
                            .take();
  const double next = d().x(tied + 1, {0, 1});
  ASSERT_NE(&d().system_of(tied + 1), &d().system_of(tied));
  const double y2 = d().staff(tied + 1, 0).y(34) + 0.65 * kSp;
  // The arriving half starts 2.2 sp plus 0.64 sp before the next system's first note and ends 0.79
  // sp before it, a length of 2.05 sp. Since 0.16 × 2.05 = 0.328 sp is under the floor, it bows
  // 0.5 sp.
  const double a = next - 0.64 * kSp - 2.2 * kSp;
  const double b = next - 0.79 * kSp;
  const double h2 = std::min(1.1 * kSp, std::max(0.5 * kSp, 0.16 * (b - a)));
  const Path arriving = Outline()
                            .move_to(a, y2)
                            .cubic_to(a + (b - a) / 4, y2 + h2, a + 3 * (b - a) / 4, y2 + h2, b, y2)
                            .cubic_to(a + 3 * (b - a) / 4, y2 + h2 + 0.22 * kSp, a + (b - a) / 4, y2 + h2 + 0.22 * kSp, a, y2)
                            .close()
                            .take();
  // A drawn fill matches when its verbs equal the expected path's and each expected point is near
  // the drawn one at the same index.
  auto drawn_path = [&](const Path& want) {
    for (const DisplayOp& op : d().list) {
      const auto* f = std::get_if<PathFillOp>(&op);
      if (!f || f->path.verbs() != want.verbs()) continue;
      bool same = true;
      for (std::size_t k = 0; k < want.points().size(); ++k) same = same && near(f->path.points()[k], want.points()[k]);
      if (same) return true;
    }
    return false;
  };
  EXPECT_TRUE(drawn_path(outgoing));
  EXPECT_TRUE(drawn_path(arriving));
  EXPECT_NEAR(b - a, 2.05 * kSp, 1e-9);
}

// The bracket runs from 0.64 sp left of the first triplet's position to 0.64 sp right of the
// third's. Its line t is the smaller y of two heights: 1.2 sp above the staff top and 4.4 sp above
// the middle line. The "3" sits at the centre, 0.5 sp below t, at a size of 1.5 sp.
TEST_F(TwoPartPage, TripletBracketAndNumber) {
  const double left = d().x(0, {0, 1}) - 0.64 * kSp;
  const double right = d().x(0, {1, 3}) + 0.64 * kSp;
  const double mid = (left + right) / 2;
  const StaffGeometry staff = d().staff(0, 0);
  const double t = std::min(staff.top - 1.2 * kSp, staff.middle() - 3.5 * kSp - 0.9 * kSp);
  const auto number = run_with(d().list, "3");
  ASSERT_TRUE(number);
  EXPECT_TRUE(near(number->at, {mid, t + 0.5 * kSp}));
  EXPECT_NEAR(number->font.size, 1.5 * kSp, 1e-12);
  bool bracket = false;
  for (const DisplayOp& op : d().list) {
    const auto* s = std::get_if<PathStrokeOp>(&op);
    // Only a six-point stroke can be the bracket: a hook up, a line to a 1.8 sp gap around the
    // number, a line on, and a hook back down 0.5 sp.
    if (!s || s->path.points().size() != 6) continue;
    const std::vector<PointF> want{{left, t + 0.5 * kSp}, {left, t}, {mid - 0.9 * kSp, t},
                                   {mid + 0.9 * kSp, t}, {right, t}, {right, t + 0.5 * kSp}};
    bool same = true;
    for (std::size_t k = 0; k < 6; ++k) same = same && near(s->path.points()[k], want[k]);
    bracket = bracket || same;
  }
  EXPECT_TRUE(bracket);
}

// Stems stand 0.58 sp right of each note's position. The filter keeps four-point fills whose left
// edge is vertical and starts no more than 2 sp left of the eighth's stem, and whose second point
// is at or before the sixteenth's stem. It expects exactly two: the primary beam, then the stub.
TEST_F(TwoPartPage, SixteenthStubBeam) {
  const double x1 = d().x(1, {0, 1}) + 0.58 * kSp;
  const double x2 = d().x(1, {1, 8}) + 0.58 * kSp;
  std::vector<std::vector<PointF>> bands;
  for (const auto& p : filled_polygons(d().list)) {
    if (p.size() == 4 && p[0].x >= x1 - 2 * kSp && p[1].x <= x2 + 1e-9 && near(p[0].x, p[3].x)) bands.push_back(p);
  }
  ASSERT_EQ(bands.size(), 2u);
  const auto& primary = bands[0];
  const auto& stub = bands[1];
  EXPECT_NEAR(primary[0].x, x1, 1e-9);
  EXPECT_NEAR(primary[1].x, x2, 1e-9);
  EXPECT_NEAR(primary[3].y - primary[0].y, 0.5 * kSp, 1e-9);
  // 1.1 sp to the left of the sixteenth's stem, 0.75 sp nearer the heads,
  // on the primary beam's slope.
  auto beam_y = [&](double x) { return primary[0].y + (primary[1].y - primary[0].y) * (x - x1) / (x2 - x1); };
  EXPECT_TRUE(near(stub[0], {x2 - 1.1 * kSp, beam_y(x2 - 1.1 * kSp) + 0.75 * kSp}));
  EXPECT_TRUE(near(stub[1], {x2, beam_y(x2) + 0.75 * kSp}));
  EXPECT_TRUE(near(stub[2], {x2, beam_y(x2) + 1.25 * kSp}));
}

TEST_F(TwoPartPage, ChordWithASecondAndThreeAccidentals) {
  const double x = d().x(2, {0, 1});
  const StaffGeometry staff = d().staff(2, 0);
  // C#5 and Db5 a second apart: the upper head moves right of the up stem.
  const std::vector<Ellipse> all = heads(d().list);
  // Returns the x of the first head centred at height y that lies between 1 sp left and 2 sp right
  // of the chord's position, or -1 when there is none, which then fails the checks below.
  auto head_at = [&](double y) {
    for (const Ellipse& e : all) {
      if (near(e.centre.y, y) && e.centre.x > x - kSp && e.centre.x < x + 2 * kSp) return e.centre.x;
    }
    return -1.0;
  };
  // Places 35, 36 and 39 are C5, D5 and G5; only the D head is displaced, by 1.18 sp.
  EXPECT_NEAR(head_at(staff.y(35)), x, 1e-9);
  EXPECT_NEAR(head_at(staff.y(36)), x + 1.18 * kSp, 1e-9);
  EXPECT_NEAR(head_at(staff.y(39)), x, 1e-9);
  // Drawn from the top: the natural on G5 in column 0, the flat on D5 in
  // column 1, the sharp on C5 in column 2.
  auto column_x = [&](int column) { return x - 1.39 * kSp - 1.05 * kSp * column; };
  const double g = staff.y(39), dd = staff.y(36), c = staff.y(35);
  EXPECT_TRUE(has_segment(d().list, {column_x(0) - 0.26 * kSp, g - 1.4 * kSp}, {column_x(0) - 0.26 * kSp, g + 0.62 * kSp}));
  EXPECT_TRUE(has_segment(d().list, {column_x(1) - 0.3 * kSp, dd - 1.75 * kSp}, {column_x(1) - 0.3 * kSp, dd + 0.55 * kSp}));
  EXPECT_TRUE(has_segment(d().list, {column_x(2) - 0.22 * kSp, c - 1.35 * kSp + 0.055 * kSp},
                          {column_x(2) - 0.22 * kSp, c + 1.35 * kSp + 0.055 * kSp}));
}

// Every sign is in a single column 1.39 sp left of its note, drawn on B4 at place 34. An arrow's
// short stroke runs from 1.5 to 2.1 sp below the sign for down, and the same distance above it for
// up.
TEST_F(TwoPartPage, QuarterToneAccidentals) {
  const StaffGeometry staff = d().staff(3, 0);
  const double y = staff.y(34);
  struct Mark {
    Ratio at;
    // The strokes that tell the sign: x from the accidental's centre and
    // ends, in staff spaces.
    std::vector<std::array<double, 3>> strokes;
  };
  const Mark marks[] = {
      {{0, 1}, {{0, -1.35, 1.35}}},                                       // 0.25: half sharp
      {{1, 4}, {{0.3, -1.75, 0.55}}},                                     // -0.25: reversed flat
      {{1, 2}, {{-0.22, -1.295, 1.405}, {0.22, -1.405, 1.295}, {0, 1.5, 2.1}}},  // 0.5: sharp, arrow down
      {{3, 4}, {{-0.72, -1.75, 0.55}, {0.12, -1.75, 0.55}, {0, -1.5, -2.1}}},    // -1.5: double flat, arrow up
  };
  for (const Mark& m : marks) {
    const double ax = d().x(3, m.at) - 1.39 * kSp;
    for (const auto& s : m.strokes) {
      EXPECT_TRUE(has_segment(d().list, {ax + s[0] * kSp, y + s[1] * kSp}, {ax + s[0] * kSp, y + s[2] * kSp}))
          << m.at.num << "/" << m.at.den << " stroke at " << s[0];
    }
  }
}

}  // namespace
}  // namespace tonvel_ui::core::score
