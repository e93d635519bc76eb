// The score workspace's model: loads per compiled revision (answers out of
// order, failures and retries) over a session whose answers the test
// releases, the document model's score operations, and exports; then the
// bundled example through the library's own session.

#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_project/testing/package_layout.hpp"
#include "tonvel_ui/models/preview_export.hpp"
#include "tonvel_ui/models/score/score_workspace.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/models/source_edits.hpp"

using namespace tonvel_ui::models;
using namespace tonvel_ui::models::testing;
using tonvel_project::testing::TempDir;
using tonvel_project::testing::read_file;
namespace score = tonvel_ui::core::score;

namespace {

// A score of one part and `measures` measures, titled `title`.
std::string score_json(const std::string& title, int measures = 2) {
  std::string m;
  std::string contents;
  for (int i = 0; i < measures; ++i) {
    m += (i ? "," : "") + std::string(R"({"number":)") + std::to_string(i + 1) +
         R"(,"start":{"num":0,"den":1},"length":{"num":1,"den":1},"numerator":4,"denominator":4,)"
         R"("signature_change":false,"tempos":[]})";
    contents += (i ? "," : "") + std::string(R"({"voices":[[{"offset":{"num":0,"den":1},"duration":{"num":1,"den":1},)"
                                             R"("note_type":"whole","dots":0,"pitches":[{"step":0,"alter":0,"octave":5,)"
                                             R"("midi":72,"note_id":4294967297,"tie_start":false,"tie_stop":false,)"
                                             R"("show_accidental":false}],"articulation":"normal","beam":"none","stem_up":true}]]})");
  }
  return R"({"title":")" + title + R"(","fifths":0,"minor":false,"measures":[)" + m +
         R"(],"parts":[{"id":"P1","name":"lead","track":1,"clef":"treble","transposition":0,"measures":[)" + contents +
         R"(]}],"warnings":[]})";
}

// A window, its settings and its workspace, with PDFs made by `pdf`.
struct Workspace {
  TestWindow window;
  MemorySettings settings;
  std::function<std::string()> pdf = [] { return std::string("%PDF-1.4\n%%EOF\n"); };
  std::unique_ptr<ScoreWorkspace> workspace;

  ScoreWorkspace& open() {
    workspace = std::make_unique<ScoreWorkspace>(window.model, settings,
                                                 [this](const score::ScoreDocument&, const score::ScoreLayout&) { return pdf(); });
    return *workspace;
  }
  // Compiled, opened, and the score titled `title` loaded.
  ScoreWorkspace& loaded(const std::string& title) {
    compile();
    ScoreWorkspace& ws = open();
    if (!window.compiler->answer_json(score_json(title))) qFatal("no score was asked for");
    return ws;
  }
  // Compiles with the two-track timeline at the document's current revision.
  void compile() { QVERIFY(compile_with(window)); }
  void edit() { window.model.sources().set_text("// " + std::to_string(++edits) + "\n", "src/main.tonvel"); }
  int edits = 0;
};

}  // namespace

class ScoreWorkspaceTest : public QObject {
  Q_OBJECT

 private slots:
  void loadScoreTurnsAnswersIntoScoresOrErrors() {
    struct Case {
      const char* answer;
      bool document;
      tonvel_bridge::TonvelError::Kind kind;
      const char* text;
    };
    const Case cases[] = {
        {R"({"error": "there is no compiled program"})", false, tonvel_bridge::TonvelError::Kind::Library,
         "there is no compiled program"},
        {R"({"ok": false, "error": "y"})", false, tonvel_bridge::TonvelError::Kind::Library, "y"},
        {R"({"error": 5})", false, tonvel_bridge::TonvelError::Kind::Decoding, ""},
        {"[]", false, tonvel_bridge::TonvelError::Kind::Decoding, ""},
        {"", false, tonvel_bridge::TonvelError::Kind::Decoding, ""},
        {"null", false, tonvel_bridge::TonvelError::Kind::Decoding, ""},
    };
    for (const Case& c : cases) {
      TestWindow w;
      std::optional<CompileCycle::ScoreAnswer> answer;
      w.cycle().load_score([&](CompileCycle::ScoreAnswer a) { answer = std::move(a); });
      QCOMPARE(w.compiler->count("export_json score"), std::size_t(1));
      QVERIFY(w.compiler->answer_json(c.answer));
      QVERIFY(answer.has_value());
      QVERIFY2(!answer->has_value(), c.answer);
      QCOMPARE(answer->error().kind(), c.kind);
      if (*c.text) QCOMPARE(answer->error().description(), std::string(c.text));
    }
    TestWindow w;
    std::optional<CompileCycle::ScoreAnswer> answer;
    w.cycle().load_score([&](CompileCycle::ScoreAnswer a) { answer = std::move(a); });
    QVERIFY(w.compiler->answer_json(score_json("Song")));
    QVERIFY(answer && answer->has_value());
    QCOMPARE((*answer)->title, std::string("Song"));
  }

  void timelineNoteFindsTheFirstTrackOfTheId() {
    TestWindow w;
    score::ScorePitch pitch;
    pitch.note_id = (std::uint64_t{1} << 32) | 1;
    QVERIFY(!w.cycle().timeline_note(pitch));  // no timeline yet
    tonvel_bridge::Timeline timeline = two_tracks();
    // A later track with the same id and more notes is never searched.
    tonvel_bridge::TimelineTrack again = timeline.tracks[1];
    again.notes.push_back(again.notes.back());
    again.notes.back().index = 5;
    timeline.tracks.push_back(again);
    QVERIFY(compile_with(w, compiled(timeline)));
    const auto found = w.cycle().timeline_note(pitch);
    QVERIFY(found);
    QCOMPARE(found->pitch, 61.0);
    pitch.note_id = (std::uint64_t{1} << 32) | 5;
    QVERIFY(!w.cycle().timeline_note(pitch));
    pitch.note_id = (std::uint64_t{7} << 32);
    QVERIFY(!w.cycle().timeline_note(pitch));
  }

  void waitsForAFirstCompileThenLoadsOncePerRevision() {
    Workspace s;
    ScoreWorkspace& ws = s.open();
    QCOMPARE(ws.loaded_revision(), ScoreWorkspace::kNothingLoaded);
    QCOMPARE(s.window.compiler->count("export_json"), std::size_t(0));  // nothing compiled: "No score yet"
    s.compile();
    QCOMPARE(s.window.compiler->count("export_json score"), std::size_t(1));
    QVERIFY(s.window.compiler->answer_json(score_json("Song")));
    QVERIFY(ws.score() && ws.layout());
    QCOMPARE(ws.loaded_revision(), s.window.cycle().compiled_revision());
    QCOMPARE(ws.layout()->paper, score::ScorePaper::letter);
    // The same revision again loads nothing; a new one loads once.
    ws.reload();
    QCOMPARE(s.window.compiler->count("export_json"), std::size_t(1));
    s.edit();
    s.compile();
    ws.reload();
    QCOMPARE(s.window.compiler->count("export_json"), std::size_t(2));
  }

  void aFailureThenARetry() {
    Workspace s;
    s.compile();
    ScoreWorkspace& ws = s.open();
    QVERIFY(s.window.compiler->answer_json(score_json("Song")));
    ws.set_selected(4294967297);
    s.edit();
    s.compile();
    QVERIFY(s.window.compiler->answer_json(R"({"ok": false, "error": "the score could not be written"})"));
    QCOMPARE(ws.failure(), std::optional<std::string>("the score could not be written"));
    QVERIFY(!ws.score() && !ws.layout());
    const std::int64_t failed = s.window.cycle().compiled_revision();
    QVERIFY(ws.loaded_revision() != failed);
    QCOMPARE(ws.selected(), std::optional<std::uint64_t>(4294967297));
    // Shown again: the same revision is tried again, and now it loads.
    ScoreWorkspace& again = s.open();
    QVERIFY(s.window.compiler->answer_json(score_json("Song")));
    QVERIFY(again.score());
    QVERIFY(!again.failure());
    QCOMPARE(again.loaded_revision(), failed);
  }

  // A load whose revision is no longer the one asked for is dropped whole,
  // whichever answer comes first.
  void loadsAnsweredOutOfOrder() {
    Workspace s;
    s.compile();
    ScoreWorkspace& ws = s.open();
    s.edit();
    s.compile();
    QCOMPARE(s.window.compiler->count("export_json"), std::size_t(2));
    const std::int64_t newest = s.window.cycle().compiled_revision();
    QVERIFY(s.window.compiler->answer_newest_json(score_json("New")));
    QVERIFY(s.window.compiler->answer_json(score_json("Old")));
    QCOMPARE(ws.score()->title, std::string("New"));
    QCOMPARE(ws.loaded_revision(), newest);

    Workspace t;
    t.compile();
    ScoreWorkspace& wt = t.open();
    t.edit();
    t.compile();
    QSignalSpy changes(&wt, &ScoreWorkspace::scoreChanged);
    QVERIFY(t.window.compiler->answer_json(R"({"error": "old"})"));  // the older one first: dropped
    QCOMPARE(changes.count(), 0);
    QVERIFY(!wt.failure());
    QVERIFY(t.window.compiler->answer_json(score_json("New")));
    QCOMPARE(wt.score()->title, std::string("New"));
  }

  void paperAndZoom() {
    Workspace s;
    s.settings.values["scorePaper"] = QString("Folio");
    s.compile();
    ScoreWorkspace& ws = s.open();
    QVERIFY(s.window.compiler->answer_json(score_json("Song")));
    QCOMPARE(ws.layout()->paper, score::ScorePaper::letter);  // an unknown name lays out on US Letter
    ws.set_selected(4294967297);
    const auto before = ws.layout();
    ws.choose_paper("A4");
    QCOMPARE(ws.layout()->paper, score::ScorePaper::a4);
    QVERIFY(ws.layout() != before);
    QCOMPARE(s.settings.values["scorePaper"].toString(), QString("A4"));
    QCOMPARE(ws.selected(), std::optional<std::uint64_t>(4294967297));
    // Zoom never lays out again; a stored zoom outside the slider stays.
    const auto laid = ws.layout();
    ws.set_zoom(2.5);
    QCOMPARE(ws.layout(), laid);
    s.settings.values["scoreZoom"] = 7.0;
    QCOMPARE(ws.zoom(), 7.0);

    // Without a score a paper change only stores the setting; the next load
    // uses it.
    Workspace t;
    ScoreWorkspace& wt = t.open();
    wt.choose_paper("A4");
    QVERIFY(!wt.layout());
    t.compile();
    QVERIFY(t.window.compiler->answer_json(score_json("Song")));
    QCOMPARE(wt.layout()->paper, score::ScorePaper::a4);
    QCOMPARE(wt.zoom(), tonvel_ui::core::settings::kScoreZoom.fallback);
  }

  void pdfExports() {
    TempDir dir;
    Workspace s;
    ScoreWorkspace& ws = s.loaded("a/b");
    QCOMPARE(ws.pdf_file_name(), std::string("a-b.pdf"));
    QCOMPARE(ws.export_file_name("mid"), std::string("Untitled.mid"));
    Workspace untitled;
    QCOMPARE(untitled.loaded("").pdf_file_name(), std::string("Untitled.pdf"));

    ws.export_pdf(dir / "score.pdf");
    QCOMPARE(ws.export_message(), std::optional<std::string>("PDF written: 1 page(s)"));
    QCOMPARE(read_file(dir / "score.pdf"), std::string("%PDF-1.4\n%%EOF\n"));

    // No bytes: a message, and no file called written.
    s.pdf = [] { return std::string(); };
    ws.export_pdf(dir / "empty.pdf");
    QCOMPARE(ws.export_message(), std::optional<std::string>("The PDF could not be made."));
    QVERIFY(!std::filesystem::exists(dir / "empty.pdf"));

    // A folder that does not exist: the system's reason, and no file.
    s.pdf = [] { return std::string("%PDF-1.4\n"); };
    ws.export_pdf(dir / "missing" / "x.pdf");
    QVERIFY(ws.export_message()->starts_with("The PDF could not be written to x.pdf: "));
    QVERIFY(!std::filesystem::exists(dir / "missing"));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    QCOMPARE(entries, std::size_t(1));  // no temporary file left behind
  }

  void engineExports() {
    TempDir dir;
    Workspace s;
    ScoreWorkspace& ws = s.loaded("Song");
    ws.export_file("midi", dir / "song.mid");
    tonvel_bridge::ExportResult clean;
    clean.ok = true;
    QVERIFY(s.window.compiler->answer_export(clean));
    QCOMPARE(ws.export_message(), std::optional<std::string>("Exported song.mid"));
    ws.export_file("musicxml", dir / "song.musicxml");
    tonvel_bridge::ExportResult approximated = clean;
    approximated.warnings = {"a quintuplet was quantised", "a slur was left out"};
    QVERIFY(s.window.compiler->answer_export(approximated));
    QCOMPARE(ws.export_message(),
             std::optional<std::string>("Exported with 2 approximation(s): a quintuplet was quantised; a slur was left out"));
    ws.export_file("midi", dir / "song.mid");
    tonvel_bridge::ExportResult refused;
    refused.ok = false;
    QVERIFY(s.window.compiler->answer_export(refused));
    QCOMPARE(ws.export_message(), std::optional<std::string>("Export failed."));
    // An export that ends after its workspace is gone says nothing.
    ws.export_file("midi", dir / "late.mid");
    s.workspace.reset();
    QVERIFY(s.window.compiler->answer_export(clean));
  }

  // The bundled example through the library: compiled, loaded and laid out
  // (its three exports are written in the views' tests, which draw the PDF).
  void firstLightLoadsAndLaysOut() {
    std::ifstream in(std::string(TONVEL_EXAMPLES) + "/first_light.tonvel");
    std::stringstream text;
    text << in.rdbuf();
    BridgeWindow window;
    MemorySettings settings;
    window.model.sources().set_text(text.str(), "src/main.tonvel");
    QVERIFY(compile_and_wait(window.model));
    ScoreWorkspace ws(window.model, settings, {});
    QVERIFY(wait_until([&] { return ws.layout() != nullptr || ws.failure().has_value(); }));
    QVERIFY2(!ws.failure(), ws.failure().value_or("").c_str());
    QCOMPARE(ws.score()->title, std::string("First Light"));
    QCOMPARE(ws.score()->parts.size(), std::size_t(7));
    QVERIFY(ws.layout()->pages.size() >= 1);
    QCOMPARE(ws.loaded_revision(), window.model.compile_cycle().compiled_revision());
  }
};

TONVEL_QT_TEST(ScoreWorkspaceTest)
#include "score_workspace_test.moc"
