// The palette's keys and modes, the Examples menu over real folders and the
// render sheet's pickers, toggles and states, offscreen; and their pictures
// in both appearances.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_design/widgets/theme.hpp"
#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_ui/core/palette_search.hpp"
#include "tonvel_ui/testing/fake_window_services.hpp"
#include "tonvel_ui/testing/pictures.hpp"
#include "tonvel_ui/views/examples_menu.hpp"
#include "tonvel_ui/views/palette_view.hpp"
#include "tonvel_ui/views/render_sheet.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::views;
namespace td = tonvel_design::core;
namespace tw = tonvel_design::widgets;

namespace {

// Records the palette's actions by name: the commands' rows by id.
class RecordingTarget final : public core::PaletteTarget {
 public:
  // Calls in order: command rows push their id, open pushes "open" and the path, reveal pushes
  // "reveal", the path and a number.
  std::vector<std::string> log;
  void open_source(const std::string& p) override { log.push_back("open " + p); }
  // Only the first number is logged and the third argument is ignored; the search test shows the
  // first is the byte offset of the hit's line.
  void reveal(const std::string& p, std::int64_t a, std::int64_t) override {
    log.push_back("reveal " + p + " " + std::to_string(a));
  }
};

std::map<std::string, std::string> many_lines() {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "play note " + std::to_string(i) + "\n";
  return {{"main.tonvel", text}};
}

PaletteView* palette_for(core::PaletteMode mode, RecordingTarget& target, QWidget* parent = nullptr) {
  // Statics are built once and shared by every palette this helper makes, so the sources outlive
  // each view and the callbacks that read them.
  static const auto texts = many_lines();
  static const core::ProjectTexts sources(texts.begin(), texts.end());
  return new PaletteView(
      mode,
      [&target, mode](std::string_view query) {
        switch (mode) {
          case core::PaletteMode::commands: {
            // A stopped context with live reload off; the command rows are built from it.
            core::CommandContext stopped;
            stopped.live_reload = false;
            return core::command_items(stopped,
                                       [&target](const core::CommandRow& row) { target.log.emplace_back(row.id); });
          }
          // Open mode always returns the same two files and is not given the query; "zzzz" still
          // finds nothing, so the view does the filtering.
          case core::PaletteMode::open: return core::open_items(target, {"main.tonvel", "lib/riffs.tonvel"}, {});
          case core::PaletteMode::search: return core::search_items(target, sources, query);
        }
        // Not reached for the three modes; it keeps every path returning a list.
        return std::vector<core::PaletteItem>{};
      },
      parent);
}

void key(QWidget* w, Qt::Key k) { QTest::keyClick(w, k); }

// render stores the options and the completion and reports rendering at 0.4; finish returns the
// port to ready and then calls the stored completion with the answer.
class FakePort final : public models::RenderPort {
 public:
  models::RunState state = models::RunState::ready();
  std::function<void(Answer)> pending;
  std::vector<tonvel_bridge::RenderOptions> started;
  models::RunState run_state() const override { return state; }
  std::optional<std::int64_t> project_rate() const override { return std::nullopt; }
  void render(tonvel_bridge::RenderOptions o, std::shared_ptr<tonvel_bridge::RenderCancellation>,
              std::function<void(Answer)> done) override {
    started.push_back(std::move(o));
    pending = std::move(done);
    state = models::RunState::rendering(0.4);
  }
  void finish(Answer a) {
    state = models::RunState::ready();
    // Moves the completion out first, so pending is already empty when it runs and a render
    // started from inside it can store a new one.
    auto done = std::move(pending);
    done(std::move(a));
  }
};

QStringList items_of(const QComboBox* box) {
  QStringList out;
  for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
  return out;
}

using tonvel_ui::testing::picture_path;

}  // namespace

class PaletteSheetTest : public QObject {
  Q_OBJECT

 private slots:
  void paletteKeysMoveRunAndClose() {
    RecordingTarget target;
    std::unique_ptr<PaletteView> view(palette_for(core::PaletteMode::commands, target));
    view->show();
    QLineEdit* field = view->field();
    QCOMPARE(field->objectName(), QStringLiteral("palette-field"));
    // Commands mode starts with 20 rows.
    QCOMPARE(view->list()->count(), 20);
    // Up on the first row stays there; the selection does not wrap.
    key(field, Qt::Key_Up);
    QCOMPARE(view->selection(), 0);
    key(field, Qt::Key_Down);
    key(field, Qt::Key_Down);
    QCOMPARE(view->selection(), 2);
    QCOMPARE(view->list()->currentRow(), 2);
    QTest::keyClicks(field, "show");  // a new query selects the first row again
    QCOMPARE(view->selection(), 0);
    // Twelve Downs over the nine rows matching "show" stop at the last one, index 8.
    for (int i = 0; i < 12; ++i) key(field, Qt::Key_Down);
    QCOMPARE(view->selection(), 8);  // the last of the nine workspace rows
    key(field, Qt::Key_Return);
    QVERIFY(!view->isVisible());
    // Return ran that row, which closed the view and logged the row's id.
    QCOMPARE(target.log, std::vector<std::string>{"space-assistant"});

    // An empty list: Down stays at 0 and Return does nothing.
    std::unique_ptr<PaletteView> empty(palette_for(core::PaletteMode::open, target));
    empty->show();
    QTest::keyClicks(empty->field(), "zzzz");
    QVERIFY(empty->filtered().empty());
    QCOMPARE(empty->findChild<QLabel*>("palette-message")->text(), QStringLiteral("No match."));
    key(empty->field(), Qt::Key_Down);
    QCOMPARE(empty->selection(), 0);
    key(empty->field(), Qt::Key_Return);
    QVERIFY(empty->isVisible());
    // The log still holds one entry: Return on an empty list ran nothing.
    QCOMPARE(target.log.size(), std::size_t{1});
    key(empty->field(), Qt::Key_Escape);
    QVERIFY(!empty->isVisible());
  }

  void searchShowsAHundredRowsOfTwoHundredHits() {
    RecordingTarget target;
    std::unique_ptr<PaletteView> view(palette_for(core::PaletteMode::search, target));
    view->show();
    QCOMPARE(view->findChild<QLabel*>("palette-message")->text(), QStringLiteral("Type at least two characters."));
    QTest::keyClicks(view->field(), "p");
    // One character is below the two-character minimum, so the message stays shown.
    QVERIFY(view->findChild<QLabel*>("palette-message")->isVisible());
    QTest::keyClicks(view->field(), "lay");
    // "play" matches all 300 lines, but only 200 hits come back and the list shows the first 100.
    QCOMPARE(view->filtered().size(), std::size_t{200});
    QCOMPARE(view->list()->count(), 100);
    for (int i = 0; i < 150; ++i) key(view->field(), Qt::Key_Down);
    // 150 Downs stop at 99, the last row shown.
    QCOMPARE(view->selection(), 99);
    key(view->field(), Qt::Key_Return);
    // Row 100 is "play note 99", after ten lines of 12 bytes and 89 of 13.
    QCOMPARE(target.log.back(), std::string("reveal main.tonvel 1277"));
  }

  void aSecondRequestSwitchesTheMode() {
    QWidget window;
    window.show();
    RecordingTarget target;
    // The host builds its views through this factory, with its window as their parent.
    PaletteHost host(&window, [&](core::PaletteMode mode, QWidget* parent) { return palette_for(mode, target, parent); });
    host.request(core::PaletteMode::commands);
    PaletteView* first = host.current();
    QVERIFY(first && first->isVisible());
    // The same mode again keeps the same view; a different mode replaces it.
    host.request(core::PaletteMode::commands);
    QCOMPARE(host.current(), first);
    host.request(core::PaletteMode::search);
    QVERIFY(host.current() != first);
    QCOMPARE(host.current()->mode(), core::PaletteMode::search);
    QVERIFY(host.current()->isVisible());
  }

  void examplesMenuOverRealFolders() {
    tonvel_testing::TempDir dir("tonvel-examples-menu");
    QStringList alerts;
    models::testing::RecordedOpener opener;
    std::vector<std::filesystem::path>& opened = opener.opened;
    // Alerts are collected as text, and the opener records every path it is asked to open.
    ExampleServices services{opener, [&](const QString& text) { alerts << text; }, {}};

    // No examples: a disabled notice, then a separator, three actions in all.
    ExamplesMenu empty({}, dir.path(), dir / "copies", services);
    const QList<QAction*> actions = empty.actions();
    QCOMPARE(actions.size(), 3);
    QCOMPARE(actions[0]->text(), QStringLiteral("No example is bundled with this build"));
    QVERIFY(!actions[0]->isEnabled());
    QVERIFY(actions[1]->isSeparator());

    // A broken catalogue: the header comments list the pieces.
    dir.write("Examples/catalog.json", "{\"examples\": [{\"file\": \"beat.tonvel\"}]}");
    dir.write("Examples/beat.tonvel", "// category: Rhythm\n// Description: A beat.\ntonvel 0.1\n");
    dir.write("Examples/fill.tonvel", "// category: Rhythm\ntonvel 0.1\n");
    const auto folder = dir / "Examples";
    // Both files carry "category: Rhythm", so the submenu counts two even though the catalogue
    // names only beat.
    ExamplesMenu menu(core::BundledExamples::load(folder), folder, dir / "copies", services);
    QCOMPARE(menu.actions()[0]->text(), QStringLiteral("Rhythm (2)"));
    QMenu* rhythm = menu.actions()[0]->menu();
    QCOMPARE(rhythm->actions()[0]->text(), QStringLiteral("Beat"));
    // The title comes from the file name and the tooltip from the Description header.
    QCOMPARE(rhythm->actions()[0]->toolTip(), QStringLiteral("A beat."));
    rhythm->actions()[0]->trigger();
    // Triggering copies the example into "copies" and opens the copy, not the bundled file.
    QCOMPARE(opened, std::vector<std::filesystem::path>{dir / "copies" / "beat.tonvel"});
    QVERIFY(alerts.isEmpty());

    // A copy that cannot be made: an alert, nothing opened.
    std::filesystem::remove(folder / "fill.tonvel");
    rhythm->actions()[1]->trigger();
    QCOMPARE(alerts.size(), 1);
    QVERIFY(alerts[0].contains("fill.tonvel"));
    QCOMPARE(opened.size(), std::size_t{1});
  }

  void renderSheetPickersTogglesAndStates() {
    models::MemorySettings settings;
    FakePort port;
    models::RenderSheetModel model(settings, port, "Etude");
    std::optional<std::filesystem::path> answer = "/tmp/out/Etude";
    QString asked;
    // The save chooser records the name it is offered and returns answer; resetting answer later
    // makes it return nothing.
    RenderSheet sheet(model, {[&](const QString& name, const QString&) {
                                asked = name;
                                return answer;
                              },
                              {}});
    sheet.show();
    QCOMPARE(items_of(sheet.depth_picker()),
             (QStringList{"16-bit", "24-bit", "32-bit integer", "32-bit float"}));
    // The port reports no project rate, and the first rate entry still reads 48000 Hz.
    QCOMPARE(sheet.rate_picker()->itemText(0), QStringLiteral("Project (48000 Hz)"));
    QVERIFY(!sheet.target_row()->isVisible());

    // Float disables dither; FLAC then offers two depths and picks 24.
    sheet.depth_picker()->activated(3);
    QVERIFY(!sheet.dither_toggle()->isEnabled());
    // Format index 2 is the one whose suffix is .flac, as the chosen path shows below.
    sheet.format_picker()->activated(2);
    QCOMPARE(items_of(sheet.depth_picker()), (QStringList{"16-bit", "24-bit"}));
    QCOMPARE(sheet.depth_picker()->currentText(), QStringLiteral("24-bit"));
    QVERIFY(sheet.dither_toggle()->isEnabled());
    // Normalize index 2 shows the target row and sets the target to -16.
    sheet.normalize_picker()->activated(2);
    QVERIFY(sheet.target_row()->isVisible());
    QCOMPARE(model.target(), -16.0);
    // The toggle writes straight to the settings under "renderStems".
    sheet.stems_toggle()->click();
    QCOMPARE(settings.values["renderStems"].toBool(), true);

    sheet.choose();
    QCOMPARE(asked, QStringLiteral("Etude.flac"));
    // The chooser's path has no suffix; the render gets the format's suffix appended.
    QCOMPARE(port.started.back().path, std::string("/tmp/out/Etude.flac"));  // the format's suffix
    // The fake port sends no change signal, so one is emitted by hand for the sheet to read the
    // rendering state.
    emit model.changed();
    QVERIFY(sheet.findChild<QProgressBar*>("render-progress")->isVisible());
    QVERIFY(sheet.findChild<QPushButton*>("render-cancel")->isVisible());
    QVERIFY(!sheet.findChild<QPushButton*>("render-start")->isVisible());
    // While rendering, neither Escape nor close dismisses the sheet.
    key(&sheet, Qt::Key_Escape);
    QVERIFY(sheet.isVisible());
    sheet.close();
    QVERIFY(sheet.isVisible());

    tonvel_bridge::RenderResult done;
    done.ok = true;
    done.files = {{"/tmp/out/Etude.flac", 96000, 48000, 2, -1, -0.9, -16}};
    // Finishing swaps the progress bar for the result view.
    port.finish(done);
    QVERIFY(sheet.findChild<QWidget*>("render-result")->isVisible());
    QVERIFY(!sheet.findChild<QProgressBar*>("render-progress")->isVisible());
    answer.reset();  // a cancelled save dialog changes nothing
    sheet.choose();
    QVERIFY(sheet.findChild<QWidget*>("render-result")->isVisible());
    // Once the render is done, Escape closes the sheet.
    key(&sheet, Qt::Key_Escape);
    QVERIFY(!sheet.isVisible());
  }

  void picturesInBothAppearances() {
    for (const auto& [ap, suffix] : {std::pair{td::Appearance::light, "light"}, std::pair{td::Appearance::dark, "dark"}}) {
      RecordingTarget target;
      for (const auto& [mode, query] : {std::pair{core::PaletteMode::commands, ""},
                                        std::pair{core::PaletteMode::open, ""},
                                        std::pair{core::PaletteMode::search, "note 1"}}) {
        QWidget host;
        host.setPalette(tw::palette_for(ap));
        std::unique_ptr<PaletteView> view(palette_for(mode, target, &host));
        // Non-modal, so the views and sheets grabbed in turn do not block one another.
        view->setWindowModality(Qt::NonModal);
        view->setPalette(tw::palette_for(ap));
        view->field()->setText(QString::fromUtf8(query));
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        // Files are named from the mode's raw value and the appearance; commands is also saved as
        // palette-light.png or palette-dark.png.
        const QString name = QStringLiteral("palette-%1-%2.png").arg(QString::fromUtf8(core::raw_value(mode).data()), suffix);
        QVERIFY(view->grab().save(picture_path(name)));
        if (mode == core::PaletteMode::commands) {
          QVERIFY(view->grab().save(picture_path(QStringLiteral("palette-%1.png").arg(suffix))));
        }
      }

      models::MemorySettings settings;
      // Preset settings: LUFS normalization and stems on, so the ready picture shows the target
      // row and the checked toggle.
      settings.values = {{"renderNormalize", "lufs"}, {"renderStems", true}};
      FakePort port;
      models::RenderSheetModel model(settings, port, "Etude");
      QWidget host;
      host.setPalette(tw::palette_for(ap));
      RenderSheet sheet(model, {[](const QString&, const QString&) { return std::optional<std::filesystem::path>("/tmp/Etude.wav"); }, {}},
                        &host);
      sheet.setWindowModality(Qt::NonModal);
      sheet.setPalette(tw::palette_for(ap));
      sheet.show();
      QVERIFY(QTest::qWaitForWindowExposed(&sheet));
      // Resizes to fit before each grab, since the sheet's contents change with its state.
      auto snap = [&](const char* state) {
        sheet.adjustSize();
        QVERIFY(sheet.grab().save(picture_path(QStringLiteral("render-sheet-%1-%2.png").arg(state, suffix))));
      };
      snap("ready");
      sheet.choose();
      snap("rendering");
      tonvel_bridge::RenderResult done;
      done.ok = true;
      done.realtime_factor = 38;
      done.files = {{"/tmp/Etude.wav", 1'046'400, 48000, 2, -1.2, -1.0, -16.1}, {"/tmp/Etude-piano.wav", 1, 48000, 2, -6, -6, -20}};
      port.finish(done);
      snap("done");
      sheet.choose();
      // Ends the second render with an error instead of a result, for the "failed" picture.
      port.finish(std::unexpected(tonvel_bridge::TonvelError::library("cannot create /tmp/locked/Etude.wav: permission denied")));
      snap("failed");
    }
  }
};

TONVEL_QT_TEST(PaletteSheetTest)
#include "palette_sheet_test.moc"
