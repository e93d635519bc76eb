// The bundled example through the library's own session: its score loads,
// and the three exports of the workspace are written (the PDF drawn here,
// MusicXML and MIDI by the engine).

#include <QTest>
#include <fstream>
#include <sstream>

#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_project/testing/package_layout.hpp"
#include "tonvel_ui/models/score/score_workspace.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_ui/views/score/score_glyphs.hpp"
#include "tonvel_ui/views/score/score_pdf.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::models::testing;
namespace score = core::score;

// Runs the example from end to end: the source text, a compile, the layout, then the PDF, MusicXML
// and MIDI exports into one temporary folder.
class ScoreExportsTest : public QObject {
  Q_OBJECT

 private slots:
  void threeExportsOfTheExample() {
    // The example's text is copied whole into the main source before any compile.
    std::ifstream in(std::string(TONVEL_EXAMPLES) + "/first_light.tonvel");
    std::stringstream text;
    text << in.rdbuf();
    BridgeWindow window;
    window.model.sources().set_text(text.str(), "src/main.tonvel");
    QVERIFY(compile_and_wait(window.model));
    models::MemorySettings settings;
    const score::GlyphCheck glyphs = views::music_symbol_glyphs();
    // The workspace is given the drawing step: a document and its layout become PDF bytes through
    // the renderer with the music glyphs.
    models::ScoreWorkspace ws(window.model, settings, [&](const score::ScoreDocument& doc, const score::ScoreLayout& layout) {
      return views::score_pdf_data(score::ScoreRenderer(doc, layout, glyphs));
    });
    // The layout arrives after the compile, so no export starts until it exists.
    QVERIFY(wait_until([&] { return ws.layout() != nullptr; }));

    tonvel_project::testing::TempDir dir;
    ws.export_pdf(dir / ws.pdf_file_name());
    // The PDF is written at once, so its message is checked without waiting; the two engine
    // exports below are waited for.
    QCOMPARE(ws.export_message(), std::optional<std::string>("PDF written: 3 page(s)"));
    QVERIFY(tonvel_project::testing::read_file(dir / "First Light.pdf").starts_with("%PDF-"));

    ws.export_file("musicxml", dir / ws.export_file_name("musicxml"));
    QVERIFY(wait_until([&] { return ws.export_message()->starts_with("Exported"); }));
    QVERIFY(tonvel_project::testing::read_file(dir / "First Light.musicxml").starts_with("<?xml"));

    // The format is named "midi" while the file takes the extension "mid".
    ws.export_file("midi", dir / ws.export_file_name("mid"));
    QVERIFY(wait_until([&] { return ws.export_message() == std::optional<std::string>("Exported First Light.mid"); }));
    // MThd opens every standard MIDI file, as "<?xml" opens the MusicXML one.
    QVERIFY(tonvel_project::testing::read_file(dir / "First Light.mid").starts_with("MThd"));
  }
};

TONVEL_QT_TEST(ScoreExportsTest)
#include "score_exports_test.moc"
