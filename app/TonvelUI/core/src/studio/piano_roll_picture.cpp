#include "tonvel_ui/core/studio/piano_roll_picture.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <unordered_map>
#include <vector>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_ui/core/design_names.hpp"
#include "tonvel_ui/core/studio/time_grid.hpp"

namespace tonvel_ui::core {

namespace {

// Bars starting this long before the left edge still draw their lines;
// notes overlapping the view widened by this much on each side are drawn.
constexpr double kBarLookBack = 60;
constexpr double kNoteMargin = 30;
constexpr double kLeastBeatWidth = 10;
constexpr double kRollNoteCorner = 2;
constexpr double kSelectedOutline = 1.5;
constexpr double kPlainOutline = 0.5;
constexpr double kStemWidth = 3;
constexpr double kKnob = 6;
constexpr double kStemMargin = 4;
constexpr double kLaneInset = 4;

td::Rgba grey(double level) {
  const auto v = static_cast<std::uint8_t>(std::lround(level * 255));
  return {v, v, v, 1.0};
}

// A run of neighbouring notes of one look: filled together, outlined
// together.
struct NoteRun {
  td::Rgba base;
  double opacity = 0;
  bool selected = false;
  std::vector<td::RectF> rects;
};

// Notes narrower than this (a whole track in view draws every note at the
// least width, 3 points) are plain rectangles with their outlines as the
// rectangles the strokes cover. Their rounded corners, at most half their
// width, become square notches that leave out about as much as the curves
// did. Thousands of such notes as rounded shapes with stroked outlines take
// hundreds of milliseconds to draw; as rectangles a few.
constexpr double kNarrowNote = 4;
constexpr double kNarrowCorner = 0.75;

// The narrow notes, gathered by look: a fill per colour and opacity under an
// outline per colour and width. Only notes that meet in one row can come
// out in another order than listed, and at this width that differs by less
// than a pixel's coverage. A stroke that meets the last one listed on its
// band of rows (the tops, the bottoms or the sides of one row's notes)
// lengthens it: crowded notes overlap their neighbours, and every rectangle
// costs the painter its pixels.
class NarrowNotes {
 public:
  void add(const td::RectF& r, td::Rgba fill, td::Rgba edge, double stroke) {
    group(fills_, fill, 0).rects.push_back(r);
    const double half = stroke / 2;
    Look& frame = group(outlines_, edge, stroke);
    join(frame, {r.x - half, r.y - half, stroke, r.h + stroke});
    join(frame, {r.x + r.w - half, r.y - half, stroke, r.h + stroke});
    join(frame, {r.x + half, r.y - half, r.w - stroke, stroke});
    join(frame, {r.x + half, r.y + r.h - half, r.w - stroke, stroke});
  }

  void list(td::DisplayList& out) {
    for (Group* groups : {&fills_, &outlines_})
      for (Look& look : *groups)
        out.push_back(td::RectsOp{std::move(look.rects), groups == &fills_ ? kNarrowCorner : 0, look.color});
  }

 private:
  // A band of rows: a top and a height.
  struct Band {
    double y = 0;
    double h = 0;
    bool operator==(const Band&) const = default;
  };
  struct BandHash {
    std::size_t operator()(const Band& b) const {
      return std::hash<double>{}(b.y) * 31 + std::hash<double>{}(b.h);
    }
  };
  struct Look {
    td::Rgba color;
    double stroke = 0;
    std::vector<td::RectF> rects;
    // The last rectangle listed on each band.
    std::unordered_map<Band, std::size_t, BandHash> last;
  };
  using Group = std::vector<Look>;

  static Look& group(Group& groups, td::Rgba color, double stroke) {
    for (Look& look : groups)
      if (look.color == color && look.stroke == stroke) return look;
    return groups.emplace_back(Look{color, stroke, {}, {}});
  }

  static void join(Look& look, const td::RectF& r) {
    const auto [at, fresh] = look.last.try_emplace(Band{r.y, r.h}, look.rects.size());
    if (!fresh) {
      td::RectF& before = look.rects[at->second];
      if (r.x >= before.x && r.x <= before.x + before.w) {
        before.w = std::max(before.w, r.x + r.w - before.x);
        return;
      }
      at->second = look.rects.size();
    }
    look.rects.push_back(r);
  }

  Group fills_;
  Group outlines_;
};

}  // namespace

std::string octave_label(int pitch) { return fmt::format("C{}", pitch / 12 - 1); }

td::DisplayList keyboard_display(PitchRange range, double row_h, double width) {
  using K = KeyboardPicture;
  std::vector<td::RectF> white;
  std::vector<td::RectF> black;
  td::DisplayList labels;
  for (int p = range.low; p <= range.high; ++p) {
    const double y = row_h * (range.high - p);
    (is_black_key(p) ? black : white).push_back({0, y, width, row_h - 0.5});
    if (p % 12 == 0 && row_h >= K::kMinLabelRow)
      labels.push_back(td::AnchoredTextOp{{width - K::kLabelRightInset, y + row_h / 2},
                                          td::TextAnchor::trailingMid,
                                          octave_label(p),
                                          td::fonts::weighted(td::fonts::tiny, td::FontWeight::medium),
                                          grey(K::kLabelLevel)});
  }
  td::DisplayList list;
  if (!white.empty()) list.push_back(td::RectsOp{std::move(white), 0, grey(K::kWhiteLevel)});
  if (!black.empty()) list.push_back(td::RectsOp{std::move(black), 0, grey(K::kBlackLevel)});
  list.insert(list.end(), std::make_move_iterator(labels.begin()), std::make_move_iterator(labels.end()));
  return list;
}

namespace {

// The rows of the black keys and the bar and beat lines under the notes.
void list_background(const RollInput& in, td::DisplayList& list) {
  const auto color = [&](td::ColorToken token) { return td::color(token, in.appearance); };
  const TimeAxis& axis = in.frame.axis;
  const double pps = axis.points_per_second;
  const double visible_end = axis.origin + in.width / pps;
  std::vector<td::RectF> rows;
  for (int p = in.low; p <= in.frame.high; ++p)
    if (is_black_key(p)) rows.push_back({0, in.frame.row_h * (in.frame.high - p), in.width, in.frame.row_h});
  if (!rows.empty()) list.push_back(td::RectsOp{std::move(rows), 0, td::with_opacity(color(td::ColorToken::well), 0.6)});

  std::vector<td::RectF> bar_lines;
  std::vector<td::RectF> beat_lines;
  const auto first = std::lower_bound(in.bars.begin(), in.bars.end(), axis.origin - kBarLookBack,
                                      [](const tonvel_bridge::TimelineBar& b, double t) { return b.at_sec < t; });
  for (auto it = first; it != in.bars.end() && it->at_sec <= visible_end; ++it) {
    add_grid_line(bar_lines, axis.x(it->at_sec), 0, in.height);
    const auto& beats = it->beat_sec;
    if (beats.size() > 1 && (beats[1] - beats[0]) * pps > kLeastBeatWidth)
      for (std::size_t j = 1; j < beats.size(); ++j) add_grid_line(beat_lines, axis.x(beats[j]), 0, in.height);
  }
  if (!beat_lines.empty()) list.push_back(td::RectsOp{std::move(beat_lines), 0, color(td::ColorToken::gridMinor)});
  if (!bar_lines.empty()) list.push_back(td::RectsOp{std::move(bar_lines), 0, color(td::ColorToken::gridMajor)});
}

}  // namespace

namespace {

// Whether the drag changes the note, told whether the note is selected.
bool carries(const std::optional<DragState>& drag, std::int64_t note, bool selected) {
  if (!drag) return false;
  switch (drag->kind) {
    case DragKind::move: return drag->note == note || selected;
    case DragKind::resize: return drag->note == note;
    case DragKind::velocity: return false;
  }
  return false;
}

const NoteSelection kNoSelection;

}  // namespace

bool carried_by(const std::optional<DragState>& drag, const NoteSelection& selection, std::int64_t note) {
  return carries(drag, note, selection.contains(note));
}

namespace {

// Whether a note is selected, asked for every note of a track in one pass:
// a bit per index from the least selected to the greatest when that span is
// not much wider than the track, else the set itself. A tree of ten thousand
// indices asked ten thousand times costs a frame milliseconds.
class SelectedIndices {
 public:
  SelectedIndices(const NoteSelection& selection, std::size_t notes) : set_(selection) {
    if (selection.empty()) return;
    const std::int64_t low = *selection.begin();
    const std::int64_t high = *selection.rbegin();
    const auto span = static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low);
    if (span >= 4 * (notes + selection.size()) + 1024) return;
    low_ = low;
    bits_.assign(static_cast<std::size_t>(span) + 1, false);
    for (const std::int64_t i : selection) bits_[static_cast<std::size_t>(i - low)] = true;
  }

  bool operator()(std::int64_t index) const {
    if (bits_.empty()) return !set_.empty() && set_.contains(index);
    if (index < low_) return false;
    const auto at = static_cast<std::uint64_t>(index) - static_cast<std::uint64_t>(low_);
    return at < bits_.size() && bits_[static_cast<std::size_t>(at)];
  }

 private:
  const NoteSelection& set_;
  std::int64_t low_ = 0;
  std::vector<bool> bits_;
};

}  // namespace

td::DisplayList roll_display(const RollInput& in) {
  const auto color = [&](td::ColorToken token) { return td::color(token, in.appearance); };
  const TimeAxis& axis = in.frame.axis;
  const double pps = axis.points_per_second;
  const double visible_end = axis.origin + in.width / pps;
  td::DisplayList list;
  // The layers list a move's notes where they lie without it.
  const bool layered = in.layer != RollLayer::all;
  const bool stretched = in.layer == RollLayer::carried && in.drag && in.drag->kind == DragKind::resize;
  const std::optional<DragState> drag = !layered || stretched ? in.drag : std::nullopt;
  const SelectedIndices chosen(in.selection, in.track.notes.size());

  if (in.layer != RollLayer::carried) list_background(in, list);

  const td::Rgba bloom = color(td::ColorToken::bloom);
  const td::Rgba outline = color(td::ColorToken::text);
  std::vector<NoteRun> runs;
  NarrowNotes narrow;
  for (const tonvel_bridge::TimelineNote& note : in.track.notes) {
    if (!(note.end_sec >= axis.origin - kNoteMargin && note.start_sec <= visible_end + kNoteMargin)) continue;
    const bool selected = chosen(note.index);
    const bool moves = carries(in.drag, note.index, selected);
    if (layered && moves != (in.layer == RollLayer::carried)) continue;
    const td::Rgba base = note.added ? bloom : in.color;
    const double opacity = note.velocity * 0.65 + 0.35;
    // The note's place, told whether a move carries it: as the anchor it is.
    std::optional<DragState> placed = drag;
    if (placed && placed->kind == DragKind::move) {
      if (moves) placed->note = note.index;
      else placed.reset();
    }
    const td::RectF rect = note_rect(note, in.frame, kNoSelection, placed);
    if (rect.w < kNarrowNote) {
      narrow.add(rect, td::with_opacity(base, opacity), selected ? outline : base,
                 selected ? kSelectedOutline : kPlainOutline);
      continue;
    }
    if (runs.empty() || runs.back().base != base || runs.back().opacity != opacity || runs.back().selected != selected)
      runs.push_back({base, opacity, selected, {}});
    runs.back().rects.push_back(rect);
  }
  narrow.list(list);
  for (NoteRun& run : runs) {
    td::Path path;
    path.reserve(run.rects.size() * 10, run.rects.size() * 26);
    for (const td::RectF& r : run.rects) path.add_rounded_rect(r, kRollNoteCorner);
    list.push_back(td::RectsOp{std::move(run.rects), kRollNoteCorner, td::with_opacity(run.base, run.opacity)});
    td::StrokeStyle style;
    style.width = run.selected ? kSelectedOutline : kPlainOutline;
    list.push_back(td::PathStrokeOp{std::move(path), run.selected ? outline : run.base, style});
  }
  return list;
}

namespace {

// Knobs at one height closer than this are one capsule from the first to the
// last: the dips between their circles would be under a twentieth of a
// point deep. A whole track in view puts thousands of knobs on each pixel
// column, which as circles take a painter hundreds of milliseconds.
constexpr double kKnobJoin = 1;

void list_knobs(std::vector<td::PointF> knobs, td::Rgba look, td::DisplayList& list) {
  std::sort(knobs.begin(), knobs.end(), [](td::PointF a, td::PointF b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  std::vector<td::PointF> dots;
  // Capsules are rectangles rounded by half their height.
  std::vector<td::RectF> capsules;
  const double r = kKnob / 2;
  for (std::size_t i = 0; i < knobs.size();) {
    std::size_t j = i;
    while (j + 1 < knobs.size() && knobs[j + 1].y == knobs[i].y && knobs[j + 1].x - knobs[j].x <= kKnobJoin) ++j;
    if (j == i) {
      dots.push_back(knobs[i]);
    } else {
      capsules.push_back({knobs[i].x - r, knobs[i].y - r, knobs[j].x - knobs[i].x + kKnob, kKnob});
    }
    i = j + 1;
  }
  if (!dots.empty()) list.push_back(td::DotsOp{std::move(dots), kKnob, look});
  if (!capsules.empty()) list.push_back(td::RectsOp{std::move(capsules), r, look});
}

// The stems of one look, standing on the lane's floor and all as wide, as
// the outline they make together: rectangles nested from the floor up, one
// per step of that outline. A whole track in view puts dozens of stems on
// each pixel column; filled one by one they cost the painter ten times the
// pixels of their outline. Stems apart from the others stay as they are.
std::vector<td::RectF> stem_outline(std::vector<td::RectF> stems, double floor) {
  std::erase_if(stems, [](const td::RectF& r) { return !(r.h > 0) || !std::isfinite(r.x); });
  std::sort(stems.begin(), stems.end(), [](const td::RectF& a, const td::RectF& b) { return a.x < b.x; });
  std::vector<td::RectF> out;
  // The steps seen so far that are still open: rising heights, each from
  // where the outline first stood at least that high.
  struct Open {
    double from;
    double height;
  };
  std::vector<Open> open;
  const auto step = [&](double at, double height) {
    double from = at;
    while (!open.empty() && open.back().height > height) {
      from = open.back().from;
      out.push_back({from, floor - open.back().height, at - from, open.back().height});
      open.pop_back();
    }
    if (height > 0 && (open.empty() || open.back().height < height)) open.push_back({from, height});
  };
  // Stems of one width end in the order they start: the ones standing at
  // any place are a window of the sorted list, its tallest kept at the
  // front of a queue of falling heights.
  std::deque<std::size_t> tallest;
  std::size_t started = 0;
  std::size_t ended = 0;
  double height = 0;
  while (ended < stems.size()) {
    const double end = stems[ended].x + stems[ended].w;
    const bool starts = started < stems.size() && stems[started].x <= end;
    const double at = starts ? stems[started].x : end;
    if (starts) {
      while (!tallest.empty() && stems[tallest.back()].h <= stems[started].h) tallest.pop_back();
      tallest.push_back(started++);
    } else {
      ++ended;
      while (!tallest.empty() && tallest.front() < ended) tallest.pop_front();
    }
    const double now = tallest.empty() ? 0 : stems[tallest.front()].h;
    if (now != height) {
      step(at, now);
      height = now;
    }
  }
  return out;
}

}  // namespace

td::DisplayList velocity_display(const VelocityInput& in) {
  const auto color = [&](td::ColorToken token) { return td::color(token, in.appearance); };
  td::DisplayList list;
  const double h = in.height;
  list.push_back(td::FillOp{{{0, 0, in.width, h}}, td::with_opacity(color(td::ColorToken::well), 0.5)});
  td::Path guides;
  for (const double f : {0.75, 0.5, 0.25}) {
    guides.move_to({0, h * f});
    guides.line_to({in.width, h * f});
  }
  list.push_back(td::PathStrokeOp{std::move(guides), color(td::ColorToken::gridMinor), {}});

  std::vector<td::RectF> stems[2];
  std::vector<td::PointF> knobs[2];
  const SelectedIndices chosen(in.selection, in.track.notes.size());
  for (const tonvel_bridge::TimelineNote& note : in.track.notes) {
    const double x = in.axis.x(note.start_sec);
    if (!(x >= -kStemMargin && x <= in.width + kStemMargin)) continue;
    double v = note.velocity;
    if (in.drag && in.drag->kind == DragKind::velocity && in.drag->note == note.index) v = in.drag->velocity;
    const double g = (h - kLaneInset) * v;
    const int k = chosen(note.index) ? 1 : 0;
    stems[k].push_back({x, h - g, kStemWidth, g});
    knobs[k].push_back({x - 1.5 + kKnob / 2, h - g - 3 + kKnob / 2});
  }
  const td::Rgba looks[2] = {in.color, color(td::ColorToken::text)};
  for (int k = 0; k < 2; ++k) {
    if (!stems[k].empty()) list.push_back(td::RectsOp{stem_outline(std::move(stems[k]), h), 0, looks[k]});
    list_knobs(std::move(knobs[k]), looks[k], list);
  }
  return list;
}

}  // namespace tonvel_ui::core
