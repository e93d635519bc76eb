// Renders the code workspace (tabs with badges, a console listing a skipped
// studio edit, an error with its fix and a warning) and the settings window
// in both appearances into PNG files in the build folder, for a person to
// look at. Behaviour is checked elsewhere.

#include <QDir>
#include <QTest>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_design/widgets/theme.hpp"
#include "tonvel_ui/models/midi_backend.hpp"
#include "tonvel_ui/models/midi_input.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_ui/testing/pictures.hpp"
#include "tonvel_ui/views/code/code_space.hpp"
#include "tonvel_ui/views/settings_view.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::views;
using namespace tonvel_ui::models::testing;
namespace td = tonvel_design::core;
namespace tw = tonvel_design::widgets;

namespace {

// A MIDI backend for pictures only: opening succeeds without using the callbacks, two fixed source
// names give the settings window devices to list, and close does nothing.
class PictureMidi final : public models::MidiBackend {
 public:
  std::expected<void, models::MidiOpenError> open(Callbacks) override { return {}; }
  std::vector<std::string> connect_sources() override { return {"Keystation 49", "Launchpad"}; }
  void close() override {}
};

// Builds a diagnostic six bytes long at column 5. For example, start 115 gives the range 115 to
// 121.
tonvel_bridge::TonvelDiagnostic picture_diagnostic(tonvel_bridge::DiagnosticSeverity severity, std::string file,
                                                   std::int64_t start, std::int64_t line, std::string code,
                                                   std::string message) {
  tonvel_bridge::TonvelDiagnostic d;
  d.severity = severity;
  d.file = std::move(file);
  d.start = start;
  d.end = start + 6;
  d.line = line;
  d.column = 5;
  d.code = std::move(code);
  d.message = std::move(message);
  return d;
}

// Pending events are processed first, so layout and painting settle before the grab. The suffix
// follows the appearance, so "code-space" becomes "code-space-dark.png". A failing QVERIFY here
// returns from this helper only, not from the test slot.
void save_picture(QWidget& widget, const QString& name, td::Appearance appearance) {
  QCoreApplication::processEvents();
  const QImage image = widget.grab().toImage();
  QVERIFY(!image.isNull());
  const char* suffix = appearance == td::Appearance::light ? "-light.png" : "-dark.png";
  QVERIFY(tonvel_ui::testing::save_picture(image, name + suffix));
}

}  // namespace

class CodeSpacePicturesTest : public QObject {
  Q_OBJECT

 private slots:
  void rendersTheWorkspaceAndTheSettingsInBothAppearances() {
    using tonvel_bridge::DiagnosticSeverity;
    TestWindow w;
    const std::string main = w.model.project().main_path();
    w.model.sources().replace_text(
        "tonvel 0.1\nimport std.music\nimport drums\n\ncomposition \"Night Drive\" {\n    tempo 96\n"
        "    instrument lead: synth {\n        play C duration 1/4\n        play E4 duration 1/4\n    }\n"
        "    drums()\n}\n",
        main, "Replace");
    w.model.sources().set_text("tonvel 0.1\npattern drums() {\n    hit kick every 1/4\n}\n", "src/drums.tonvel");
    w.model.sources().set_text("tonvel 0.1\npattern fill() {\n}\n", "src/fills.tonvel");
    w.model.sources().set_selected_source(main);
    // The clock advances before the scripted compiler answers with compiled(), the same order
    // SpaceRig uses after its edits.
    w.clock.advance(1);
    w.compiler->answer_compile(compiled());

    tonvel_bridge::CompileResult result;
    // The error covers 115 to 121. The fix's empty range 121 to 121 is a pure insertion of "4", so
    // the row shows a fix button.
    auto error = picture_diagnostic(DiagnosticSeverity::Error, main, 115, 8, "T3004",
                                    "'C' is a pitch class; a note needs an octave");
    error.suggestion = "for example C4";
    error.fix = tonvel_bridge::DiagnosticFix{"add octave 4", 121, 121, "4"};
    // Two errors in src/drums.tonvel and a warning in src/fills.tonvel give the tabs different
    // badges beside the clean main tab.
    result.diagnostics = {
        error,
        picture_diagnostic(DiagnosticSeverity::Error, "src/drums.tonvel", 38, 3, "S2001", "unknown name 'kick'"),
        picture_diagnostic(DiagnosticSeverity::Error, "src/drums.tonvel", 48, 3, "S2001", "unknown name 'every'"),
        picture_diagnostic(DiagnosticSeverity::Warning, "src/fills.tonvel", 12, 2, "W1002",
                           "pattern 'fill' is never used"),
    };
    // The single conflict fills the console's first row, as a skipped studio edit.
    result.conflicts.push_back({"strip", 1, "track 'bass' is no longer in the code"});
    compile_with(w, result);

    // Each appearance gets fresh settings, a fresh workspace, fake audio and MIDI, all destroyed
    // at the end of the pass. The workspace and the settings window share one settings store.
    for (const td::Appearance ap : {td::Appearance::light, td::Appearance::dark}) {
      models::MemorySettings settings;
      CodeSpace space(w.model, settings);
      space.setPalette(tw::palette_for(ap));
      space.resize(1100, 720);
      space.show();
      QVERIFY(QTest::qWaitForWindowExposed(&space));
      save_picture(space, "code-space", ap);

      FakeAudio audio;
      PictureMidi backend;
      // The MIDI input is built over the picture backend, with a callback that ignores the flag it
      // receives. It is started before the settings window shows it.
      models::MidiInput midi(backend, audio, true, [](bool) {});
      midi.start();
      SettingsView view(settings, audio, midi);
      view.setPalette(tw::palette_for(ap));
      view.show();
      QVERIFY(QTest::qWaitForWindowExposed(&view));
      save_picture(view, "settings", ap);
    }
  }
};

TONVEL_QT_TEST(CodeSpacePicturesTest)
#include "code_space_pictures_test.moc"
