/*
 * Lays out a score's measures into systems and pages. natural_measure gives each measure an
 * unscaled width from the onsets of every part's voices, with extra room for accidentals and a
 * time signature. make fills each system greedily with those widths, scales them to the line,
 * stacks systems down the page, and opens a new page when a system would cross the bottom margin.
 * MeasureLayout::position_of turns a musical offset into an x by interpolating between the stored
 * onsets, and locate finds the page and system that hold a measure index.
 */
#include "tonvel_ui/core/score/score_layout.hpp"

#include <algorithm>
#include <cmath>

#include "tonvel_ui/core/source_names.hpp"

namespace tonvel_ui::core::score {
namespace {

// Greedy filling never squeezes a system's measures below this fraction of
// their natural widths (a lone measure wider than the line aside).
constexpr double kLeastScale = 0.82;
// A last system that would stretch more than this keeps its natural widths.
constexpr double kMostLastStretch = 1.35;
// Room for the part names on the first system: per character, beyond it,
// and at most.
constexpr double kNamePerCharacter = 5.6;
constexpr double kNameRoom = 14;
constexpr double kMostNameIndent = 120;
// The narrowest line a system is given, however wide its prefix.
constexpr double kLeastAvailable = 60;
// A gap shorter than a 128th note gets a 128th's room.
constexpr double kLeastGap = 1.0 / 128;
// Alterations this close to a whole number are not microtones.
constexpr double kWholeTolerance = 1e-9;

double value(const Ratio& r) { return r.value(); }

// Whether a pitch needs room for an accidental: one is shown, or its
// alteration is not a whole number of semitones.
bool needs_accidental(const ScorePitch& p) {
  // For example, an alteration of 0.5 is 0.5 from its rounded value 1, so it needs room even when
  // show_accidental is false, while -1 needs room only if the accidental is shown.
  return p.show_accidental || std::fabs(p.alter - std::round(p.alter)) > kWholeTolerance;
}

// Only exactly equal doubles collapse. The sorted order is what lets natural_measure use
// binary_search on the accidental list.
void sort_unique(std::vector<double>& values) {
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
}

}  // namespace

double MeasureLayout::position_of(double offset) const {
  if (onsets.empty()) return x;
  if (offset <= onsets.front().offset) return x + onsets.front().x;
  for (std::size_t k = 0; k + 1 < onsets.size(); ++k) {
    const OnsetPosition& a = onsets[k];
    const OnsetPosition& b = onsets[k + 1];
    if (offset <= b.offset + 1e-9) {
      return x + a.x + (b.x - a.x) * (offset - a.offset) / std::max(b.offset - a.offset, 1e-12);
    }
  }
  return x + onsets.back().x;
}

// Onsets from all parts are merged, so every staff of the system shares one horizontal grid. Parts
// with fewer measures than index are skipped. The result's x is left at its default; make places
// the measure.
MeasureLayout ScoreLayout::natural_measure(std::size_t index, const ScoreDocument& score, const ScoreStyle& style) {
  const double s = style.staff_space;
  const ScoreMeasure& measure = score.measures[index];
  std::vector<double> onsets;
  std::vector<double> accidentals;
  for (const ScorePart& part : score.parts) {
    if (index >= part.measures.size()) continue;
    for (const auto& voice : part.measures[index].voices) {
      for (const ScoreElement& e : voice) {
        const double t = value(e.offset);
        onsets.push_back(t);
        if (std::any_of(e.pitches.begin(), e.pitches.end(), needs_accidental)) accidentals.push_back(t);
      }
    }
  }
  // A measure with no elements still gets one onset at 0, so it receives a width and the spacing
  // loop runs once.
  if (onsets.empty()) onsets.push_back(0);
  sort_unique(onsets);
  sort_unique(accidentals);

  MeasureLayout out;
  out.index = index;
  out.shows_time_signature = measure.signature_change;
  double x = 1.5 * s;
  // Room for the time signature, drawn at the start of this measure.
  if (measure.signature_change) x += 3 * s;
  const double length = value(measure.length);
  out.onsets.reserve(onsets.size());
  for (std::size_t k = 0; k < onsets.size(); ++k) {
    const double t = onsets[k];
    // An onset with any accidental gets one extra staff space before it, even if only one part's
    // pitch needs it.
    if (std::binary_search(accidentals.begin(), accidentals.end(), t)) x += s;
    out.onsets.push_back({t, x});
    // Each onset takes room for the time until the next onset, and the last one takes room until
    // the measure's length.
    double gap = (k + 1 < onsets.size() ? onsets[k + 1] : length) - t;
    // The negated test also catches NaN, and a negative gap from an onset past the measure's
    // length. Both get the 128th's room.
    if (!(gap > kLeastGap)) gap = kLeastGap;
    x += s * ScoreStyle::space_for_duration(gap);
  }
  out.width = x;
  return out;
}

ScoreLayout ScoreLayout::make(const ScoreDocument& score, const ScorePaper& paper, const ScoreStyle& style) {
  const double s = style.staff_space;
  // With no parts, one staff is still assumed, so the system has a height and staves - 1 cannot
  // wrap below zero.
  const std::size_t staves = std::max<std::size_t>(score.parts.size(), 1);

  double name_indent = kNameRoom;
  if (!score.parts.empty()) {
    std::size_t longest = 0;
    for (const ScorePart& part : score.parts) longest = std::max(longest, character_count(part.name));
    // Example: a longest name of 10 characters gives 5.6 * 10 + 14 = 70; one of 20 characters
    // would give 126 and is capped at 120. With no parts the indent stays 14.
    name_indent = std::min(kNamePerCharacter * static_cast<double>(longest) + kNameRoom, kMostNameIndent);
  }
  const double fifths = std::fabs(static_cast<double>(score.fifths));
  // Room for the clef and key signature drawn before each system's first measure. Three flats give
  // 4.2 + 3.15 + 0.8 = 8.15 staff spaces.
  const double prefix = s * (4.2 + 1.05 * fifths + (score.fifths != 0 ? 0.8 : 0));
  // Four spaces for the top staff, plus staff_distance spaces for each further staff. With two
  // staves, distance 10 and s 7, this is 28 + 70 = 98.
  const double system_height = 4 * s + static_cast<double>(staves - 1) * style.staff_distance * s;
  const double usable = paper.width - 2 * style.margin;
  const double page_bottom = paper.height - style.margin;

  std::vector<MeasureLayout> natural;
  natural.reserve(score.measures.size());
  for (std::size_t i = 0; i < score.measures.size(); ++i) natural.push_back(natural_measure(i, score, style));

  ScoreLayout layout{paper, style, {}};
  std::vector<SystemLayout> page;
  // Only the first page leaves title_height for the title; later pages start at the margin.
  double y = style.margin + style.title_height;
  std::size_t next = 0;
  bool first = true;
  const std::size_t count = natural.size();
  while (true) {
    double indent = 0;
    double scale = 1;
    std::size_t end = next;
    if (next < count) {
      indent = first ? name_indent : 0;
      const double available = std::max(usable - indent - prefix, kLeastAvailable);
      double sum = natural[next].width;
      // A system always takes at least one measure, even one wider than the line.
      end = next + 1;
      while (end < count && kLeastScale * (sum + natural[end].width) <= available) sum += natural[end++].width;
      scale = sum > 0 ? available / sum : 1;
      // Example: a last system of width 200 on a 400 line would stretch 2.0 times, which exceeds
      // 1.35, so it keeps its natural widths and ends short.
      if (end == count && scale > kMostLastStretch) scale = 1;
    } else if (count == 0 && first) {
      indent = name_indent;
    } else {
      break;
    }

    // A page break happens only when the page already holds a system. A system taller than the
    // page is therefore placed alone rather than looping forever.
    if (y + system_height > page_bottom && !page.empty()) {
      // Pages are numbered from 1, in the order they are pushed.
      layout.pages.push_back({static_cast<std::int64_t>(layout.pages.size()) + 1, std::move(page)});
      page.clear();
      y = style.margin;
    }

    SystemLayout system;
    system.x = style.margin + indent;
    system.prefix_width = prefix;
    system.is_first = first;
    for (std::size_t k = 0; k < staves; ++k) {
      system.staff_tops.push_back(y + s * style.staff_distance * static_cast<double>(k));
    }
    double mx = system.x + prefix;
    system.measures.reserve(end - next);
    for (std::size_t i = next; i < end; ++i) {
      MeasureLayout m = natural[i];
      m.x = mx;
      m.width = scale * m.width;
      // Onset positions are relative to the measure, so they scale with its width and stay inside
      // it.
      for (OnsetPosition& o : m.onsets) o.x *= scale;
      mx += m.width;
      system.measures.push_back(std::move(m));
    }
    // With no measures, the system still spans its prefix, so the staff lines have a length.
    system.width = system.measures.empty() ? prefix : mx - system.x;
    page.push_back(std::move(system));

    y += system_height + s * style.system_gap;
    next = end;
    first = false;
    if (count == 0) break;
  }
  // The open page is pushed after the loop. Because the loop always places at least one system,
  // make always returns at least one page.
  layout.pages.push_back({static_cast<std::int64_t>(layout.pages.size()) + 1, std::move(page)});
  return layout;
}

// This is a linear scan that returns the first match. The returned pointers point into this
// layout's systems, so they are valid only while the layout lives unchanged.
std::optional<ScoreLayout::Located> ScoreLayout::locate(std::size_t index) const {
  for (std::size_t p = 0; p < pages.size(); ++p) {
    for (const SystemLayout& system : pages[p].systems) {
      for (const MeasureLayout& m : system.measures) {
        if (m.index == index) return Located{p, &system, &m};
      }
    }
  }
  return std::nullopt;
}

}  // namespace tonvel_ui::core::score
