// The score workspace as a person uses it, offscreen, over a window whose
// compiler answers are released by hand: what it shows while waiting, when
// loaded and after a failure; clicks and double clicks on notes; following
// the playhead only while playing; exports through the save dialog.

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <filesystem>

#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_project/testing/package_layout.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_ui/core/score/score_renderer.hpp"
#include "tonvel_ui/models/score/score_workspace.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_ui/models/transport.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/score/score_page_view.hpp"
#include "tonvel_ui/views/score/score_pages.hpp"
#include "tonvel_ui/views/score/score_space.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::models::testing;
namespace score = core::score;

namespace {

constexpr double kBar = 2.5;  // seconds per bar of the test timeline

std::string first_light_json() {
  QFile f(QString(TONVEL_SCORE_FIXTURES) + "/first_light.json");
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll().toStdString();
}

// The two tracks of the fakes, eight bars of kBar seconds, and a note for
// the score's first note of part 1 (track 0, index 0) with a source range.
tonvel_bridge::Timeline timeline_with_bars(const std::string& main_path) {
  tonvel_bridge::Timeline t = two_tracks(8 * kBar);
  for (int k = 0; k < 8; ++k) {
    tonvel_bridge::TimelineBar bar;
    bar.number = k + 1;
    bar.at_sec = k * kBar;
    bar.beats = 4;
    bar.beat_sec = {k * kBar, k * kBar + kBar / 4, k * kBar + kBar / 2, k * kBar + 3 * kBar / 4};
    t.bars.push_back(bar);
  }
  t.tracks[0].notes[0].span_file = main_path;
  t.tracks[0].notes[0].span_start = 12;
  t.tracks[0].notes[0].span_end = 19;
  return t;
}

struct ScoreSpaceRig {
  TestWindow window;
  models::MemorySettings settings;
  std::vector<QString> proposed;
  std::optional<std::filesystem::path> answer;
  views::ScoreSpace space{window.model, settings,
                          [this](QWidget*, const QString&, const QString& name, const QString&) {
                            proposed.push_back(name);
                            return answer;
                          }};

  ScoreSpaceRig() {
    space.resize(1000, 700);
    space.show();
  }
  // Compiles (loading the engine) and answers the score export.
  void load(const std::string& json = first_light_json()) {
    QVERIFY(compile_with(window, compiled(timeline_with_bars(window.model.project().main_path())), true));
    QVERIFY(window.compiler->answer_json(json));
    QApplication::processEvents();
  }
  QString empty_state() const {
    for (auto* empty : space.findChildren<tonvel_design::widgets::EmptyState*>("score-empty-state")) {
      if (!empty->isVisible()) continue;
      QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(empty)->textInterface();
      return empty->accessibleName() + " | " + text->text(0, text->characterCount());
    }
    return {};
  }
  QString summary() const {
    auto* label = space.findChild<views::TokenLabel*>("score-summary");
    return label->isVisible() ? label->full_text() : QString();
  }
  QString message() const { return space.findChild<views::TokenLabel*>("score-export-message")->full_text(); }
  bool export_enabled() const { return space.findChild<QToolButton*>("score-export")->isEnabled(); }
};

}  // namespace

class ScoreSpaceTest : public QObject {
  Q_OBJECT

 private slots:
  void waitingLoadedAndFailed() {
    ScoreSpaceRig s;
    QCOMPARE(s.empty_state(), QString("No score yet | Compile the composition: its notes are transcribed here."));
    QCOMPARE(s.summary(), QString());
    QVERIFY(!s.export_enabled());
    QVERIFY(!s.space.findChild<QToolButton*>("score-warnings")->isVisible());

    s.load();
    QVERIFY(s.space.pages() && s.space.pages()->isVisible());
    QCOMPARE(s.space.pages()->objectName(), QString("score-pages"));
    QCOMPARE(s.summary(), QString::fromUtf8("7 parts \u00B7 8 measures \u00B7 3 pages"));
    QVERIFY(s.export_enabled());
    QCOMPARE(s.space.pages()->pages().size(), std::size_t(3));

    s.window.model.sources().set_text("// again\n", "src/main.tonvel");
    QVERIFY(compile_with(s.window, compiled(timeline_with_bars(s.window.model.project().main_path()))));
    QVERIFY(s.window.compiler->answer_json(R"({"error": "the score could not be written"})"));
    QApplication::processEvents();
    QCOMPARE(s.empty_state(), QString("No score | the score could not be written"));
    QVERIFY(!s.space.pages());
    QCOMPARE(s.summary(), QString());
  }

  void nothingToNotateAndWarnings() {
    ScoreSpaceRig s;
    s.load(R"({"title":"T","fifths":0,"minor":false,"measures":[],"parts":[],"warnings":["a","b"]})");
    QCOMPARE(s.empty_state(), QString("Nothing to notate | The composition has no instrument track with notes."));
    QCOMPARE(s.summary(), QString::fromUtf8("0 parts \u00B7 0 measures \u00B7 1 pages"));
    QVERIFY(s.export_enabled());
    auto* warnings = s.space.findChild<QToolButton*>("score-warnings");
    QVERIFY(warnings->isVisible());
    QCOMPARE(warnings->text(), QString("2 approximation(s)"));
  }

  // Warnings are data: they read literally, never as markup.
  void warningsArePlainText() {
    ScoreSpaceRig s;
    const std::string markup = R"(<img src=\"/etc/hosts\"><b>x</b>)";
    s.load(R"({"title":"<b>T</b>","fifths":0,"minor":false,"measures":[],"parts":[],"warnings":[")" + markup + R"("]})");
    auto* warnings = s.space.findChild<QToolButton*>("score-warnings");
    QTest::mouseClick(warnings, Qt::LeftButton);
    QWidget* popover = QApplication::activePopupWidget();
    QVERIFY(popover);
    bool found = false;
    for (auto* label : popover->findChildren<QLabel*>()) {
      if (!label->text().startsWith(QString::fromUtf8("\u2022"))) continue;
      QCOMPARE(label->text(), QString::fromUtf8("\u2022 <img src=\"/etc/hosts\"><b>x</b>"));
      QCOMPARE(label->textFormat(), Qt::PlainText);
      found = true;
    }
    QVERIFY(found);
    popover->close();
    QCOMPARE(s.space.workspace().pdf_file_name(), std::string("<b>T<-b>.pdf"));
  }

  void clickSelectsAndDoubleClickRevealsTheCode() {
    ScoreSpaceRig s;
    s.load();
    views::ScorePageView* page = s.space.pages()->pages()[0];
    const auto& inputs = page->inputs();
    const score::ScoreRenderer renderer(*inputs.score, *inputs.layout, nullptr);
    // The first note of the first part: track 0, index 0.
    std::optional<QPoint> at;
    for (const score::ScoreNoteHit& hit : renderer.hits(0)) {
      if (hit.note_id == 0) {
        at = QPoint(static_cast<int>((hit.rect.x + hit.rect.w / 2) * inputs.zoom),
                    static_cast<int>((hit.rect.y + hit.rect.h / 2) * inputs.zoom));
        break;
      }
    }
    QVERIFY(at);
    QTest::mouseClick(page, Qt::LeftButton, {}, *at);
    QCOMPARE(s.space.workspace().selected(), std::optional<std::uint64_t>(0));
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(3, 3));
    QCOMPARE(s.space.workspace().selected(), std::optional<std::uint64_t>());
    QTest::mouseDClick(page, Qt::LeftButton, {}, *at);
    QCOMPARE(s.space.workspace().selected(), std::optional<std::uint64_t>(0));
    const auto& request = s.window.model.sources().reveal_request();
    QVERIFY(request);
    QCOMPARE(request->utf8_start, std::int64_t(12));
    QCOMPARE(request->utf8_end, std::int64_t(19));
    // The selection is drawn on the page.
    QCOMPARE(page->inputs().selected, std::optional<std::uint64_t>(0));
  }

  // The pages follow the playhead to a new page only while playing; a tick
  // repaints at most the pages that lose and gain the highlight.
  void followsOnlyWhilePlaying() {
    ScoreSpaceRig s;
    s.load();
    views::ScorePages* pages = s.space.pages();
    const auto& layout = *s.space.workspace().layout();
    const std::size_t on_second = layout.pages[1].systems.front().measures.front().index;
    const std::size_t on_third = layout.pages[2].systems.front().measures.front().index;
    models::Transport& transport = s.window.model.transport();

    // A seek while paused moves the highlight to another page and does not
    // scroll.
    transport.seek(on_second * kBar + 0.1);
    QCOMPARE(pages->place().page, std::optional<std::size_t>(1));
    QCOMPARE(pages->place().measure, std::optional<std::size_t>(on_second));
    QVERIFY(!pages->follow_animation());

    bool started = false;
    transport.play([&] { started = true; });
    QVERIFY(started && transport.is_playing());
    auto tick_at = [&](double seconds) {
      s.window.audio.engine_record.at = seconds;
      s.window.clock.advance(models::Transport::kTickInterval);
      QApplication::processEvents();
    };
    // Every page painted, then the lists made so far.
    auto lists = [&] {
      int n = 0;
      for (auto* p : pages->pages()) {
        p->grab();
        n += p->lists_made();
      }
      return n;
    };
    tick_at(on_second * kBar + 0.2);
    const int before = lists();
    tick_at(on_second * kBar + 0.3);  // the same measure: nothing drawn anew
    QCOMPARE(lists(), before);
    QVERIFY(!pages->follow_animation());

    tick_at(on_third * kBar + 0.1);  // playing onto the next page: it scrolls there
    QCOMPARE(pages->place().page, std::optional<std::size_t>(2));
    QVERIFY(pages->follow_animation());
    QCOMPARE(pages->follow_animation()->state(), QAbstractAnimation::Running);
    QCOMPARE(pages->follow_animation()->duration(), 250);
    QScrollBar* bar = pages->verticalScrollBar();
    QCOMPARE(pages->follow_animation()->endValue().toInt(), std::min(pages->pages()[2]->y(), bar->maximum()));
    QCOMPARE(lists(), before + 2);  // the page that lost the highlight and the one that gained it

    // Paused: a seek back does not scroll.
    transport.pause();
    pages->follow_animation()->stop();
    transport.seek(0.1);
    QCOMPARE(pages->place().page, std::optional<std::size_t>(0));
    QCOMPARE(pages->follow_animation()->state(), QAbstractAnimation::Stopped);
    // Stopped at the start: no highlight at all.
    transport.stop();
    QCOMPARE(pages->place(), score::PlayheadPlace{});
  }

  void exportsThroughTheSaveDialog() {
    tonvel_project::testing::TempDir dir;
    ScoreSpaceRig s;
    s.load();
    s.answer = dir / "First Light.pdf";
    s.space.export_pdf();
    QCOMPARE(s.proposed.back(), QString("First Light.pdf"));
    QCOMPARE(s.message(), QString("PDF written: 3 page(s)"));
    QVERIFY(tonvel_project::testing::read_file(dir / "First Light.pdf").starts_with("%PDF"));

    // Cancelled: nothing happens, the message stays.
    s.answer.reset();
    s.space.export_pdf();
    QCOMPARE(s.message(), QString("PDF written: 3 page(s)"));

    // A folder that is not there: a message, and no file.
    s.answer = dir / "gone" / "x.pdf";
    s.space.export_pdf();
    QVERIFY(s.message().startsWith("The PDF could not be written to x.pdf: "));
    QVERIFY(!std::filesystem::exists(dir / "gone"));

    // MIDI proposes the document's title.
    s.answer = dir / "song.mid";
    s.space.export_file("midi", "mid", "MIDI (*.mid)");
    QCOMPARE(s.proposed.back(), QString("Untitled.mid"));
    tonvel_bridge::ExportResult done;
    done.ok = true;
    QVERIFY(s.window.compiler->answer_export(done));
    QCOMPARE(s.message(), QString("Exported song.mid"));
  }
};

TONVEL_QT_TEST(ScoreSpaceTest)
#include "score_space_test.moc"
