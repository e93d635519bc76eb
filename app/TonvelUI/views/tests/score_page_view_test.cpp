// The score's page view under the offscreen platform: clicks select the
// note under them at any zoom, double clicks ask for its code, and a page
// repaints only when its inputs change.

#include <QTest>
#include <cmath>
#include <memory>
#include <vector>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_ui/core/score/score_layout.hpp"
#include "tonvel_ui/views/score/score_page_view.hpp"

using namespace tonvel_ui;
namespace score = core::score;

namespace {

// One treble measure: a chord of C5 and E5 (notes 7 and 8) at the start,
// then a half rest.
std::shared_ptr<const score::ScoreDocument> chord_score() {
  auto doc = std::make_shared<score::ScoreDocument>();
  doc->title = "T";
  score::ScoreMeasure m;
  m.number = 1;
  m.length = {1, 1};
  m.numerator = m.denominator = 4;
  doc->measures = {m};
  score::ScorePart part;
  part.name = "Flute";
  part.clef = "treble";
  score::ScoreElement chord;
  chord.offset = {0, 1};
  chord.duration = {1, 2};
  chord.note_type = score::ScoreNoteType::half;
  score::ScorePitch c5;
  c5.step = 0;
  c5.octave = 5;
  c5.note_id = 7;
  score::ScorePitch e5 = c5;
  e5.step = 2;
  e5.note_id = 8;
  chord.pitches = {c5, e5};
  score::ScoreElement rest;
  rest.offset = {1, 2};
  rest.duration = {1, 2};
  rest.note_type = score::ScoreNoteType::half;
  part.measures = {score::ScorePartMeasure{{{chord, rest}}}};
  doc->parts = {part};
  return doc;
}

struct Page {
  std::shared_ptr<const score::ScoreDocument> score = chord_score();
  std::shared_ptr<const score::ScoreLayout> layout =
      std::make_shared<score::ScoreLayout>(score::ScoreLayout::make(*score, score::ScorePaper::letter, {}));
  std::vector<std::optional<std::uint64_t>> selected;
  std::vector<std::optional<std::uint64_t>> revealed;
  views::ScorePageView view{[](char32_t) { return false; },
                            [this](std::optional<std::uint64_t> id) { selected.push_back(id); },
                            [this](std::optional<std::uint64_t> id) { revealed.push_back(id); }};

  explicit Page(double zoom) { view.set_inputs({score, layout, 0, zoom, std::nullopt, std::nullopt}); }

  // The centre of a note's head in the widget, at the page's zoom.
  QPoint head(std::int64_t position) const {
    const auto& m = layout->pages[0].systems[0].measures[0];
    const score::StaffGeometry staff(layout->pages[0].systems[0].staff_tops[0], 6, "treble");
    const double zoom = view.inputs().zoom;
    return QPoint(static_cast<int>(m.position_of(0) * zoom), static_cast<int>(staff.y(position) * zoom));
  }
};

}  // namespace

class ScorePageViewTest : public QObject {
  Q_OBJECT

 private slots:
  void clickSelectsAndMissClears() {
    Page page(1);
    page.view.show();
    QTest::mouseClick(&page.view, Qt::LeftButton, {}, page.head(37));  // E5
    QTest::mouseClick(&page.view, Qt::LeftButton, {}, page.head(35));  // C5
    QTest::mouseClick(&page.view, Qt::LeftButton, {}, QPoint(5, 5));   // the margin
    QCOMPARE(page.selected, (std::vector<std::optional<std::uint64_t>>{8, 7, std::nullopt}));
    QVERIFY(page.revealed.empty());
  }

  void doubleClickRevealsTheCode() {
    Page page(1);
    page.view.show();
    QTest::mouseDClick(&page.view, Qt::LeftButton, {}, page.head(35));
    QCOMPARE(page.revealed, (std::vector<std::optional<std::uint64_t>>{7}));
  }

  // A US Letter page at zoom 2 is 1224 by 1584; a click there is tested at
  // half its coordinates on the page.
  void zoomTwoMapsToHalf() {
    Page page(2);
    QCOMPARE(page.view.size(), QSize(1224, 1584));
    page.view.show();
    QTest::mouseClick(&page.view, Qt::LeftButton, {}, page.head(37));
    QCOMPARE(page.selected, (std::vector<std::optional<std::uint64_t>>{8}));
    const QPoint at_one = Page(1).head(37);
    QCOMPARE(page.view.hit(QPointF(at_one)), std::optional<std::uint64_t>());  // page points are not widget points
  }

  // A stored zoom outside the slider reaches the page; one that is not a
  // positive number draws the page at its size.
  void zoomsFromTheSettings() {
    Page page(5);
    QCOMPARE(page.view.size(), QSize(3060, 3960));
    for (double odd : {0.0, -2.0, std::nan("")}) {
      auto inputs = page.view.inputs();
      inputs.zoom = odd;
      page.view.set_inputs(inputs);
      QCOMPARE(page.view.size(), QSize(612, 792));
    }
  }

  void repaintsOnlyForNewInputs() {
    Page page(1);
    page.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page.view));
    page.view.grab();
    const int first = page.view.lists_made();
    QCOMPARE(first, 1);
    // Equal inputs: nothing is drawn anew.
    page.view.set_inputs(page.view.inputs());
    page.view.grab();
    QCOMPARE(page.view.lists_made(), first);
    auto highlighted = page.view.inputs();
    highlighted.current_measure = 0;
    page.view.set_inputs(highlighted);
    page.view.grab();
    QCOMPARE(page.view.lists_made(), first + 1);
  }

  void accessibleTexts() {
    Page page(1);
    QCOMPARE(page.view.accessibleName(), QString("Score page 1 of 1"));
    QCOMPARE(page.view.accessible_value(), QString("measures 1 to 1, Flute"));
  }
};

TONVEL_QT_TEST(ScorePageViewTest)
#include "score_page_view_test.moc"
