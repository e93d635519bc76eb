// A score of 500 measures in 8 parts, as the engine writes it: eighths in
// beamed pairs, dotted rhythms with sixteenths, chords with accidentals,
// triplets, rests and ties, so every drawing rule has work to do. Budgets:
// decoded and laid out under 50 ms, one page's hit rectangles under 5 ms,
// one page drawn and replayed at zoom 2 within a 16 ms frame, the whole PDF
// under 2 s.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <string>

#include <fmt/format.h>

#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/core/score/score_layout.hpp"
#include "tonvel_ui/core/score/score_renderer.hpp"
#include "tonvel_ui/views/score/score_glyphs.hpp"
#include "tonvel_ui/views/score/score_pdf.hpp"

namespace {

using namespace tonvel_ui::core::score;

// 500 measures in 8 parts make 4,000 part-measures in the generated JSON.
constexpr int kMeasures = 500;
constexpr int kParts = 8;

// Doubled braces are literal in fmt, so ratio(3, 16) gives {"num":3,"den":16}.
std::string ratio(int num, int den) { return fmt::format(R"({{"num":{},"den":{}}})", num, den); }

// midi is 12 * (octave + 1) + 2 * step + alter: step 4, octave 5 and alter 0.5 give 72 + 8 + 0.5 =
// 80.5. show_accidental is true exactly when alter is nonzero, and fmt writes the bools as true or
// false.
std::string pitch(int step, int octave, double alter, std::uint64_t id, bool tie_start, bool tie_stop) {
  return fmt::format(
      R"({{"step":{},"alter":{:.1f},"octave":{},"midi":{:.1f},"note_id":{},"tie_start":{},"tie_stop":{},"show_accidental":{}}})",
      step, alter, octave, 12.0 * (octave + 1) + step * 2 + alter, id, tie_start, tie_stop, alter != 0);
}

// A non-triplet element writes tuplet as null, and an empty pitches string gives an empty list.
// articulation follows stem_up: staccato when the stem is up, normal otherwise.
std::string element(int num, int den, int dur_num, int dur_den, const char* type, int dots, bool triplet,
                    const std::string& pitches, const char* beam, bool stem_up) {
  return fmt::format(
      R"({{"offset":{},"duration":{},"note_type":"{}","dots":{},"tuplet":{},"pitches":[{}],"articulation":"{}",)"
      R"("span":{{"file":0,"start":0,"end":1}},"beam":"{}","stem_up":{}}})",
      ratio(num, den), ratio(dur_num, dur_den), type, dots, triplet ? R"({"actual":3,"normal":2})" : "null", pitches,
      stem_up ? "staccato" : "normal", beam, stem_up);
}

// One part's measure: a pattern chosen by part and measure.
std::string part_measure(int part, int m, std::uint64_t& id) {
  // The part index goes in the high 32 bits. id is passed by reference and bumped by every pitch,
  // so it counts on across the part's measures and note ids stay unique in the document.
  const std::uint64_t track = static_cast<std::uint64_t>(part) << 32;
  std::vector<std::string> e;
  // Octave 5 for even parts and 3 for odd ones, matching the treble and bass clefs that
  // big_score_json sets.
  const int octave = part % 2 == 0 ? 5 : 3;
  // Within one part, consecutive measures cycle through the four cases. A case-2 measure, which
  // starts a tie, is therefore followed by a default-case measure, whose first note stops it.
  switch ((part + m) % 4) {
    case 0:  // eighths in beamed pairs
      // Eight eighths at k/8: even k begins a beam and odd k ends it, k = 3 is sharpened, and k =
      // 7 wraps its step back to 0.
      for (int k = 0; k < 8; ++k) {
        e.push_back(element(k, 8, 1, 8, "eighth", 0, false, pitch(k % 7, octave, k == 3 ? 1 : 0, track | id++, false, false),
                            k % 2 == 0 ? "begin" : "end", part % 2 == 0));
      }
      break;
    case 1: {  // dotted eighth and sixteenth, a chord, a triplet
      // The dotted eighth (3/16) and the sixteenth fill the first quarter, and the chord of a
      // natural, a flat and a sharp fills the second. Three triplet quarters of 1/6 each, at 3/6,
      // 4/6 and 5/6, fill the second half.
      e.push_back(element(0, 1, 3, 16, "eighth", 1, false, pitch(2, octave, 0, track | id++, false, false), "begin", true));
      e.push_back(element(3, 16, 1, 16, "sixteenth", 0, false, pitch(3, octave, 0, track | id++, false, false), "end", true));
      std::string chord = pitch(0, octave, 0, track | id++, false, false);
      chord += "," + pitch(1, octave, -1, track | id++, false, false);
      chord += "," + pitch(4, octave, 1, track | id++, false, false);
      e.push_back(element(1, 4, 1, 4, "quarter", 0, false, chord, "none", false));
      for (int k = 0; k < 3; ++k) {
        e.push_back(element(3 + k, 6, 1, 6, "quarter", 0, true, pitch(k + 1, octave, 0, track | id++, false, false), "none", true));
      }
      break;
    }
    case 2:  // a rest and a half note tied over the bar line
      // With an empty pitches list this element is the half rest.
      e.push_back(element(0, 1, 1, 2, "half", 0, false, "", "none", true));
      // alter 0.5 gives a non-integer midi value and still turns show_accidental on.
      e.push_back(element(1, 2, 1, 2, "half", 0, false, pitch(4, octave, 0.5, track | id++, true, false), "none", false));
      break;
    default:  // the tied note, then quarters
      // Quarters fall at 0, 1/4, 2/4 and 3/4; the first closes the previous measure's tie, and the
      // rest use steps 5, 4 and 3.
      e.push_back(element(0, 1, 1, 4, "quarter", 0, false, pitch(4, octave, 0, track | id++, false, true), "none", false));
      for (int k = 1; k < 4; ++k) {
        e.push_back(element(k, 4, 1, 4, "quarter", 0, false, pitch(6 - k, octave, 0, track | id++, false, false), "none", true));
      }
  }
  std::string voice;
  for (std::size_t k = 0; k < e.size(); ++k) voice += (k ? "," : "") + e[k];
  // All of a measure's elements go into a single voice.
  return R"({"voices":[[)" + voice + "]]}";
}

const std::string& big_score_json() {
  // Built once by an immediately called lambda and shared by every benchmark.
  static const std::string json = [] {
    std::string measures;
    for (int m = 0; m < kMeasures; ++m) {
      // Measure m starts at m/1 and lasts one whole, and only the first marks a signature change.
      // Measures 0, 16, 32 and so on carry one tempo entry; the rest get an empty tempos list.
      measures += fmt::format(
          R"({}{{"number":{},"start":{},"length":{},"numerator":4,"denominator":4,"signature_change":{},"tempos":[{}]}})",
          m ? "," : "", m + 1, ratio(m, 1), ratio(1, 1), m == 0, m % 16 == 0 ? "[120.0," + ratio(1, 4) + "]" : "");
    }
    std::string parts;
    for (int p = 0; p < kParts; ++p) {
      // Reset for each part; the part bits in the high word keep ids distinct between parts.
      std::uint64_t id = 0;
      std::string contents;
      for (int m = 0; m < kMeasures; ++m) contents += (m ? "," : "") + part_measure(p, m, id);
      parts += fmt::format(R"({}{{"id":"P{}","name":"Part {}","track":{},"clef":"{}","transposition":0,"measures":[{}]}})",
                           p ? "," : "", p + 1, p + 1, p, p % 2 == 0 ? "treble" : "bass", contents);
    }
    return R"({"title":"Large","fifths":-2,"minor":false,"measures":[)" + measures + R"(],"parts":[)" + parts +
           R"(],"warnings":[]})";
  }();
  return json;
}

const ScoreDocument& big_score() {
  // Decoded once on first use; BM_Layout and every renderer reuse this document.
  static const ScoreDocument doc = *ScoreDocument::decode(big_score_json());
  return doc;
}

const ScoreLayout& big_layout() {
  // Laid out once on letter paper with the default style; page counts, the middle page and the
  // image size all come from it.
  static const ScoreLayout layout = ScoreLayout::make(big_score(), ScorePaper::letter, ScoreStyle{});
  return layout;
}

// Decode and layout are timed together, as the 50 ms budget counts them. MB reports the JSON size
// in millions of bytes.
void BM_DecodeAndLayout(benchmark::State& state) {
  const std::string& json = big_score_json();
  for (auto _ : state) {
    auto doc = ScoreDocument::decode(json);
    ScoreLayout layout = ScoreLayout::make(*doc, ScorePaper::letter, ScoreStyle{});
    benchmark::DoNotOptimize(layout.pages.data());
  }
  state.counters["MB"] = static_cast<double>(json.size()) / 1e6;
}
BENCHMARK(BM_DecodeAndLayout)->Unit(benchmark::kMillisecond);

void BM_Decode(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ScoreDocument::decode(big_score_json()));
}
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond);

void BM_Layout(benchmark::State& state) {
  for (auto _ : state) {
    // Only the layout is timed, starting from the already decoded document.
    ScoreLayout layout = ScoreLayout::make(big_score(), ScorePaper::letter, ScoreStyle{});
    benchmark::DoNotOptimize(layout.pages.data());
  }
  state.counters["pages"] = static_cast<double>(big_layout().pages.size());
}
BENCHMARK(BM_Layout)->Unit(benchmark::kMillisecond);

// Each benchmark builds its own renderer over the shared static score and layout.
ScoreRenderer renderer() { return ScoreRenderer(big_score(), big_layout(), tonvel_ui::views::music_symbol_glyphs()); }

// Integer half of the page count: 41 pages give page 20.
std::int64_t middle_page() { return static_cast<std::int64_t>(big_layout().pages.size() / 2); }

void BM_HitsOfAPage(benchmark::State& state) {
  const ScoreRenderer r = renderer();
  for (auto _ : state) benchmark::DoNotOptimize(r.hits(middle_page()));
  // One extra untimed call, whose result size is reported as the hit count.
  state.counters["hits"] = static_cast<double>(r.hits(middle_page()).size());
}
BENCHMARK(BM_HitsOfAPage)->Unit(benchmark::kMicrosecond);

void BM_PageDisplayList(benchmark::State& state) {
  const ScoreRenderer r = renderer();
  ScoreRenderOptions options;
  // Times building the display list only, with default options; BM_PageRepaintAtZoom2 adds
  // replaying it.
  for (auto _ : state) benchmark::DoNotOptimize(r.draw(middle_page(), options));
}
BENCHMARK(BM_PageDisplayList)->Unit(benchmark::kMillisecond);

// What the page view does when its inputs change: the page's list drawn and
// replayed into an image of the page at zoom 2 (1224 by 1584).
void BM_PageRepaintAtZoom2(benchmark::State& state) {
  const ScoreRenderer r = renderer();
  const double zoom = 2;
  // The image size is the paper size times the zoom, truncated to whole pixels.
  QImage image(static_cast<int>(big_layout().paper.width * zoom), static_cast<int>(big_layout().paper.height * zoom),
               QImage::Format_ARGB32_Premultiplied);
  ScoreRenderOptions options;
  // current_measure is set to the first measure of the page's first system, so the drawn page
  // contains the current measure.
  options.current_measure = big_layout().pages[static_cast<std::size_t>(middle_page())].systems[0].measures[0].index;
  for (auto _ : state) {
    // A new painter per iteration ends at the end of the loop body, so each repaint finishes
    // inside the timed loop; scale maps page units onto the zoomed image.
    QPainter p(&image);
    p.scale(zoom, zoom);
    tonvel_design::widgets::replay(p, r.draw(middle_page(), options));
  }
}
BENCHMARK(BM_PageRepaintAtZoom2)->Unit(benchmark::kMillisecond);

void BM_WholePdf(benchmark::State& state) {
  const ScoreRenderer r = renderer();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string pdf = tonvel_ui::views::score_pdf_data(r);
    bytes = pdf.size();
    benchmark::DoNotOptimize(pdf.data());
  }
  state.counters["pages"] = static_cast<double>(big_layout().pages.size());
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
// Fixed at three iterations, each writing the whole PDF.
BENCHMARK(BM_WholePdf)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  // Texts are measured and drawn with the application's fonts: a GUI
  // application without a screen.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // The application is constructed first and takes Qt's own options out of argv. Initialize then
  // removes the benchmark flags, and anything left over is reported and makes main return 1.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
