// Pictures of the compose view in both appearances, written beside the test
// binary for a person to look at: idle with the examples, working, failed,
// and done with a piece composed and measured on the library's session, in
// one sheet of four; and the form's geometry against its design.

#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_design/widgets/theme.hpp"
#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_ui/models/assistant/assistant_model.hpp"
#include "tonvel_ui/models/instrument_lab/instrument_lab_workspace.hpp"
#include "tonvel_ui/models/notification_hub.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/models/wavelab/wave_lab_workspace.hpp"
#include "tonvel_ui/testing/fake_window_services.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_ui/testing/pictures.hpp"
#include "tonvel_ui/testing/scripted_provider.hpp"
#include "tonvel_ui/testing/view_test_support.hpp"
#include "tonvel_ui/views/assistant/assistant_space.hpp"
#include "tonvel_ui/views/documentation/documentation_space.hpp"
#include "tonvel_ui/views/assistant/compose_view.hpp"
#include "tonvel_ui/views/instrument_lab/instrument_lab_space.hpp"

using namespace tonvel_ui;
using ComposePhaseKind = models::ComposerPhase::Kind;
namespace td = tonvel_design::core;
namespace tw = tonvel_design::widgets;

namespace {

// The piece the scripted provider returns inside a tonvel code block. The done phase shows it
// compiled, measured and titled.
constexpr const char* kPictureProgram =
    "composition \"Harbour Lights\" {\n    tempo 96bpm\n    master {\n        gain 12dB\n    }\n"
    "    instrument keys: GrandPiano {\n        play [C4, E4, G4] duration 1/2 velocity f\n"
    "        play [A3, C4, E4] duration 1/2 velocity mf\n        play [F3, A3, C4] duration 1/2 velocity mf\n"
    "        play [G3, B3, D4] duration 1/2 velocity f\n    }\n}\n";

}  // namespace

// Renders the compose view in its idle, working, failed and done phases. For each appearance it
// saves one two-by-two sheet and checks the form's geometry.
class ComposePicturesTest : public QObject {
  Q_OBJECT

 private slots:
  void drawsEveryPhaseInBothAppearances() {
    for (const auto& [ap, suffix] :
         {std::pair{td::Appearance::light, "light"}, std::pair{td::Appearance::dark, "dark"}}) {
      // A fresh window and set of parts for each appearance, so no phase carries over from the
      // previous pass.
      models::testing::TestWindow w;
      models::MemorySettings settings;
      // The no-audio setting is written before any model is made from these settings.
      settings.write(core::settings::kNoAudio, true);
      models::NotificationHub hub;
      views::testing::NoDialogs ui;
      views::testing::RecordedCommands commands;
      models::testing::FakeWindowServices services = models::testing::FakeWindowServices::over_library();
      auto assistant = views::make_assistant_model(w.model, settings, ui, services);
      auto documentation = views::make_documentation_model(w.model, settings, services);
      auto instrument_lab = views::make_instrument_lab_workspace(w.model, settings, services);
      auto wave_lab = std::make_unique<models::WaveLabVisit>(w.model, settings);
      views::WindowParts parts{w.model, w.undo, commands, settings, hub, ui, services, *assistant, *documentation, *instrument_lab, *wave_lab};
      auto provider = std::make_shared<models::testing::ScriptedProvider>();
      // The provider callback hands out the one shared ScriptedProvider, so the test scripts its
      // answers and holds its requests.
      std::unique_ptr<QWidget> widget(views::make_compose_view(
          parts, nullptr, {QStringLiteral("Local model \u00b7 default"), [provider] { return provider; }}));
      auto& view = *qobject_cast<views::ComposeView*>(widget.get());
      view.setPalette(tw::palette_for(ap));
      view.resize(900, 720);
      view.show();
      // Wait until the view is exposed, so the layout geometry measured below is final.
      QVERIFY(QTest::qWaitForWindowExposed(&view));

      // The form: 16 from the edges, 14 between rows, at most 820 wide; the
      // description 84 to 160 high.
      auto* prompt = view.findChild<QPlainTextEdit*>(QStringLiteral("compose-prompt"));
      // Offsets are measured on the prompt's parent well, whose own parent bounds the form's
      // width.
      const QWidget* well = prompt->parentWidget();
      const QPoint at = well->mapTo(&view, QPoint(0, 0));
      QCOMPARE(at.x(), 16);
      QVERIFY(well->height() >= 84 && well->height() <= 160);
      QVERIFY(well->parentWidget()->width() <= 820);

      std::vector<QImage> phases;
      phases.push_back(view.grab().toImage());

      // Holding keeps the request pending, so the grab catches the working phase. processEvents
      // lets the view repaint first.
      provider->hold = true;
      view.composer().set_prompt("Harbour lights at dusk: slow piano chords, warm and hopeful");
      view.start();
      QCoreApplication::processEvents();
      phases.push_back(view.grab().toImage());
      // Cancel and settle so the held request is cleared before the scripted runs begin.
      view.composer().cancel();
      models::testing::settle();

      provider->hold = false;
      // An empty reply that stops with a refusal drives the composer to the failed phase.
      provider->script.push_back(models::testing::text_reply(
          "", {core::StopKind::Refusal{"I can only write music in Tonvel for this request."}}));
      view.start();
      QVERIFY(models::testing::wait_until([&] { return view.composer().phase().kind == ComposePhaseKind::Failed; }));
      phases.push_back(view.grab().toImage());

      core::AssistantReply reply =
          models::testing::text_reply(std::string("Four chords.\n```tonvel\n") + kPictureProgram + "```\n");
      reply.model = "local-7b";
      provider->script.push_back(reply);
      view.start();
      // The window's executor decodes the measurement's render.
      QVERIFY(models::testing::wait_until([&] {
        // The measurement's render is decoded on the window's executor. Without draining it inside
        // the wait, the phase would stay Working.
        w.executor.run_all();
        return view.composer().phase().kind != ComposePhaseKind::Working;
      }));
      QCOMPARE(view.composer().phase().kind, ComposePhaseKind::Done);
      // Compose is back at the start of its row, where Stop stood.
      auto* compose = view.findChild<QPushButton*>(QStringLiteral("compose-button"));
      // Checks that Compose has returned to the row's start, 16 from the edge, once composing
      // ends.
      QCOMPARE(compose->mapTo(&view, QPoint(0, 0)).x(), 16);
      phases.push_back(view.grab().toImage());

      // One sheet: idle and working above, failed and done below.
      const QSize cell = phases.front().size() / phases.front().devicePixelRatio();
      QImage sheet(cell.width() * 2, cell.height() * 2, QImage::Format_ARGB32);
      // The hairline fill shows as a one-pixel frame, because each phase is drawn into its cell
      // shrunk by one on every side.
      sheet.fill(tw::to_qcolor(td::color(td::ColorToken::hairline, ap)));
      QPainter painter(&sheet);
      for (std::size_t i = 0; i < phases.size(); ++i) {
        // The corners run left to right, then down: i = 0 is at (0, 0), i = 1 at (w, 0), i = 2 at
        // (0, h) and i = 3 at (w, h).
        const QPoint corner(static_cast<int>(i % 2) * cell.width(), static_cast<int>(i / 2) * cell.height());
        // Drawing into the shrunken rect scales each grab to the cell size minus two pixels.
        painter.drawImage(QRect(corner, cell).adjusted(1, 1, -1, -1), phases[i]);
      }
      painter.end();
      // The sheet is saved beside the test binary, named for the appearance.
      QVERIFY(tonvel_ui::testing::save_picture(sheet, QStringLiteral("compose-%1.png").arg(suffix)));
    }
  }
};

// Registers the test class with the Qt test registry; the included moc file supplies its
// meta-object code.
TONVEL_QT_TEST(ComposePicturesTest)
#include "compose_pictures_test.moc"
