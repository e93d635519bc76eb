// Export MIDI and Export MusicXML as the window runs them over faked
// dialogs and a faked compiler session: the save dialog's name, nothing
// asked of the session when it is cancelled, no alert after a clean export,
// the warnings of an approximate one, and the reason of a failure.

#include <QAction>
#include <QTest>

#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "shell_fixture.hpp"

using namespace zuph;
using namespace zuph::testing;
using tonvel_ui::models::testing::compiled;
using tonvel_ui::models::testing::two_tracks;
using tonvel_ui::views::UiServices;

namespace {

struct ExportCase {
  const char* command;
  const char* format;
  const char* file;
};

constexpr ExportCase kExports[] = {
    {"export-midi", "midi", "Night-Song.mid"},
    {"export-musicxml", "musicxml", "Night-Song.musicxml"},
};

tonvel_bridge::ExportResult exported(std::vector<std::string> warnings) {
  tonvel_bridge::ExportResult r;
  r.ok = true;
  r.warnings = std::move(warnings);
  return r;
}

}  // namespace

class ExportFlowTest : public QObject {
  Q_OBJECT

 private slots:
  void eachExportNamesItsFileAndAlertsOnlyWhenItMust() {
    for (const ExportCase& c : kExports) {
      Shell shell;
      DocumentWindow* w = shell.window();
      auto& compiler = *shell.compilers.back();
      tonvel_bridge::Timeline t = two_tracks();
      t.title = "Night/Song";
      compiler.answer_compile(compiled(t));

      // Cancelled: nothing asked of the session.
      w->action(c.command)->trigger();
      QCOMPARE(shell.ui.suggested_names.back(), QString(c.file));
      QCOMPARE(compiler.count("export"), std::size_t{0});

      const std::filesystem::path to = "/songs/" + std::string(c.file);
      shell.ui.save_answer = to;
      const std::string call = std::string("export ") + c.format + " " + to.string();

      // Clean: no alert.
      w->action(c.command)->trigger();
      QCOMPARE(compiler.count(call), std::size_t{1});
      QVERIFY(compiler.answer_export(exported({})));
      QVERIFY(shell.ui.alerts.empty());

      // Approximate: one informational alert, a line per warning.
      w->action(c.command)->trigger();
      QVERIFY(compiler.answer_export(exported({"Tuplets rounded to sixteenths.", "Pitch bends dropped."})));
      QCOMPARE(shell.ui.alerts.size(), std::size_t{1});
      QCOMPARE(shell.ui.alerts[0].style, UiServices::AlertStyle::informational);
      QCOMPARE(shell.ui.alerts[0].title, QString("Exported with approximations"));
      QCOMPARE(shell.ui.alerts[0].text, QString("Tuplets rounded to sixteenths.\nPitch bends dropped."));

      // Failed: a warning with the session's reason, or a plain one.
      tonvel_bridge::ExportResult failed;
      failed.error = "Cannot write /songs.";
      w->action(c.command)->trigger();
      QVERIFY(compiler.answer_export(failed));
      w->action(c.command)->trigger();
      QVERIFY(compiler.answer_export(tonvel_bridge::ExportResult{}));
      QCOMPARE(shell.ui.alerts.size(), std::size_t{3});
      for (std::size_t i : {1u, 2u}) {
        QCOMPARE(shell.ui.alerts[i].style, UiServices::AlertStyle::warning);
        QCOMPARE(shell.ui.alerts[i].title, QString("The export failed"));
      }
      QCOMPARE(shell.ui.alerts[1].text, QString("Cannot write /songs."));
      QCOMPARE(shell.ui.alerts[2].text, QString("Export failed."));
    }
  }

  // An export of a piece with errors compiles first and refuses.
  void anExportOfBrokenCodeSaysWhy() {
    Shell shell;
    DocumentWindow* w = shell.window();
    auto& compiler = *shell.compilers.back();
    compiler.answer_compile(tonvel_ui::models::testing::with_errors({}));
    shell.ui.save_answer = "/songs/x.mid";
    w->action("export-midi")->trigger();
    QVERIFY(compiler.answer_compile(tonvel_ui::models::testing::with_errors({})));
    QCOMPARE(compiler.count("export"), std::size_t{0});
    QCOMPARE(shell.ui.alerts.size(), std::size_t{1});
    QCOMPARE(shell.ui.alerts[0].title, QString("The export failed"));
    QCOMPARE(shell.ui.alerts[0].text, QString("The composition has errors; fix them before exporting."));
  }
};

TONVEL_QT_TEST(ExportFlowTest)
#include "export_flow_test.moc"
