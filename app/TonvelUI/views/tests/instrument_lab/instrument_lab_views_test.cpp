// The instrument lab's workspace as the workspace table builds it, over a
// document whose compiler sessions are the library's own: its pictures in
// both appearances (a plucked string with its analysis and lit keys, a
// patch with a feedback wire), the empty registry, and the inspector's
// preset and reset rules.

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/core/lab_registry.hpp"
#include "tonvel_ui/models/assistant/assistant_model.hpp"
#include "tonvel_ui/models/instrument_lab/instrument_lab_model.hpp"
#include "tonvel_ui/models/instrument_lab/instrument_lab_workspace.hpp"
#include "tonvel_ui/models/notification_hub.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/models/undo_manager.hpp"
#include "tonvel_ui/models/wavelab/wave_lab_workspace.hpp"
#include "tonvel_ui/testing/fake_window_services.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_ui/testing/picture_window.hpp"
#include "tonvel_ui/testing/pictures.hpp"
#include "tonvel_ui/testing/view_test_support.hpp"
#include "tonvel_ui/views/assistant/assistant_space.hpp"
#include "tonvel_ui/views/documentation/documentation_space.hpp"
#include "tonvel_ui/views/instrument_lab/analysis_panel.hpp"
#include "tonvel_ui/views/instrument_lab/instrument_inspector.hpp"
#include "tonvel_ui/views/instrument_lab/instrument_lab_space.hpp"
#include "tonvel_ui/views/instrument_lab/patch_editor_view.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/param_rows.hpp"
#include "tonvel_ui/views/workspaces.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::views;
using models::InstrumentLabModel;
using models::testing::BridgeWindow;
using models::testing::wait_until;
namespace td = tonvel_design::core;
namespace tw = tonvel_design::widgets;

namespace {

// A plucked string whose draft echoes through a delay that reads a later
// node: the one feedback the patch editor's menus offer.
constexpr const char* kFeedbackGraph =
    "node osc = saw(freq: note.freq)\n"
    "node amp = adsr(attack: 5ms, decay: 200ms, sustain: 0.6, release: 300ms)\n"
    "node echo = delay(in: tone, time: 12ms, feedback: 0.4)\n"
    "node body = add(a: osc, b: echo)\n"
    "node tone = lowpass(in: body, cutoff: 1800Hz, q: 1.2)\n"
    "out tone * amp";

// A window's parts over the library's sessions, and its lab workspace made
// by the workspace table.
struct LabWindow {
  BridgeWindow w;
  models::MemorySettings settings;
  models::UndoManager undo;
  models::NotificationHub hub;
  views::testing::NoDialogs ui;
  views::testing::RecordedCommands commands;
  models::testing::FakeWindowServices services = models::testing::FakeWindowServices::over_library();
  std::unique_ptr<models::AssistantModel> assistant = views::make_assistant_model(w.model, settings, ui, services);
  std::unique_ptr<models::DocumentationModel> documentation = views::make_documentation_model(w.model, settings, services);
  std::unique_ptr<models::InstrumentLabWorkspace> instrument_lab =
      views::make_instrument_lab_workspace(w.model, settings, services);
  std::unique_ptr<models::WaveLabVisit> wave_lab = std::make_unique<models::WaveLabVisit>(w.model, settings);
  WindowParts parts{w.model, undo, commands, settings, hub, ui, services, *assistant, *documentation, *instrument_lab, *wave_lab};

  InstrumentLabSpace* make(QWidget* parent) {
    QWidget* view = make_workspace(core::Space::instrumentLab, parts);
    view->setParent(parent);
    return qobject_cast<InstrumentLabSpace*>(view);
  }
};

bool refreshed(InstrumentLabModel& lab) {
  bool done = false;
  lab.refresh([&] { done = true; });
  return wait_until([&] { return done; });
}

}  // namespace

class InstrumentLabViewsTest : public QObject {
  Q_OBJECT

 private slots:
  void rendersTheLabInBothAppearances() {
    for (const auto& [ap, name] : {std::pair{td::Appearance::light, "instrument-lab-light.png"},
                                   std::pair{td::Appearance::dark, "instrument-lab-dark.png"}}) {
      LabWindow plucked;
      LabWindow patch;
      patch.settings.set_value("instrumentLabModel", "patch");
      patch.settings.set_value("instrumentLabAnalysis", "harmonics");
      auto [root, column] = tonvel_ui::testing::picture_window<QVBoxLayout>(ap, 2);
      InstrumentLabSpace* top = plucked.make(root.get());
      InstrumentLabSpace* bottom = patch.make(root.get());
      QVERIFY(top != nullptr && bottom != nullptr);
      column->addWidget(top);
      column->addWidget(bottom);
      root->resize(1500, 1640);
      root->show();
      QVERIFY(QTest::qWaitForWindowExposed(root.get()));

      QVERIFY(refreshed(top->lab()));
      QVERIFY(top->lab().compiles());
      QVERIFY(top->lab().analysis());
      core::InstrumentDraft draft = bottom->lab().draft();
      draft.graph = kFeedbackGraph;
      bottom->lab().set_draft(draft);
      QVERIFY(refreshed(bottom->lab()));
      QVERIFY(bottom->lab().compiles());
      QVERIFY(bottom->lab().patch());
      PatchEditorView* editor = bottom->inspector()->patch_editor();
      QVERIFY(editor != nullptr);
      // The output line "tone * amp" adds an anonymous product node.
      QCOMPARE(editor->node_boxes().size(), std::size_t{6});
      editor->node_boxes()[2]->click();
      QCOMPARE(*editor->selected(), std::int64_t{2});
      QVERIFY(editor->remove_button() != nullptr);
      // The echo feeds the body: it cannot go.
      QVERIFY(!editor->remove_button()->isEnabled());

      // Lit keys: C and E held on the plucked string.
      top->lab().note_on(60);
      top->lab().note_on(64);
      // The selected node's rows show (a widget added to a shown layout
      // shows from the event queue) and are laid out before the picture.
      QCoreApplication::sendPostedEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      const QImage image = root->grab().toImage();
      QVERIFY(!image.isNull());
      QCOMPARE(image.pixelColor(2, 3), tw::to_qcolor(td::color(td::ColorToken::canvas, ap)));
      QVERIFY(tonvel_ui::testing::save_picture(image, QString::fromLatin1(name)));
      top->lab().release_all();
    }
  }

  void anEmptyRegistryShowsNoEngineAndTheBrowserStaysUsable() {
    LabWindow window;
    const core::LabRegistry empty;
    InstrumentLabSpace space(window.parts, empty);
    QVERIFY(!space.showing_engine());
    auto* state = qobject_cast<tw::EmptyState*>(space.no_engine_view());
    QVERIFY(state != nullptr);
    QCOMPARE(state->title(), QStringLiteral("No engine"));
    QCOMPARE(space.browser()->count(), 0);

    // A registry of one engine: picking it there brings the inspector back
    // from an unknown engine.
    core::LabRegistry one;
    core::LabEngine engine;
    engine.model = "test_bass";
    engine.title = "Test Bass";
    engine.family = "bass";
    engine.range = {28, 76};
    one.engines.push_back(engine);
    window.settings.set_value("instrumentLabModel", "test_bass");
    InstrumentLabSpace known(window.parts, one);
    QVERIFY(known.showing_engine());
    QCOMPARE(known.browser()->count(), 2);
    QCOMPARE(known.browser()->item(0)->text(), QStringLiteral("Bass"));
    QVERIFY(!(known.browser()->item(0)->flags() & Qt::ItemIsSelectable));
  }

  // The window keeps the lab for one visit: the view that goes ends it, and
  // a view that goes after the next visit began leaves the new lab alone.
  void aVisitsLabEndsWithItsOwnViewOnly() {
    LabWindow window;
    const core::LabRegistry& registry = core::LabRegistry::shared();
    auto first = std::make_unique<InstrumentLabSpace>(window.parts, registry);
    QCOMPARE(window.instrument_lab->lab(), &first->lab());
    first.reset();
    QVERIFY(window.instrument_lab->lab() == nullptr);

    auto old = std::make_unique<InstrumentLabSpace>(window.parts, registry);
    auto next = std::make_unique<InstrumentLabSpace>(window.parts, registry);
    QVERIFY(&old->lab() != &next->lab());
    old.reset();
    QCOMPARE(window.instrument_lab->lab(), &next->lab());
    next.reset();
    QVERIFY(window.instrument_lab->lab() == nullptr);
  }

  void presetsAndResetsFollowTheDraft() {
    LabWindow window;
    std::unique_ptr<QWidget> made(window.make(nullptr));
    auto* space = qobject_cast<InstrumentLabSpace*>(made.get());
    QVERIFY(space != nullptr);
    InstrumentLabModel& lab = space->lab();
    InstrumentInspector* inspector = space->inspector();
    QComboBox* presets = inspector->preset_picker();
    QVERIFY(!presets->isHidden());
    QCOMPARE(presets->itemText(0), QStringLiteral("No preset"));
    QVERIFY(presets->count() > 1);
    QCOMPARE(presets->currentIndex(), 0);

    // Choosing a preset stores it, keeps the values moved and shows its line.
    ParamSlider* slider = nullptr;
    for (QWidget* row : inspector->rows()) {
      if (!slider) slider = qobject_cast<ParamSlider*>(row);
    }
    QVERIFY(slider != nullptr);
    core::InstrumentDraft moved = lab.draft();
    moved.values[slider->param().name] = slider->param().max;
    lab.set_draft(moved);
    presets->activated(1);
    QCOMPARE(*lab.draft().preset, presets->itemText(1).toStdString());
    QCOMPARE(lab.draft().values.at(slider->param().name), slider->param().max);
    QVERIFY(!inspector->preset_line()->isHidden());
    QVERIFY(inspector->preset_line()->full_text().startsWith(QStringLiteral("Preset ") + presets->itemText(1)));

    // A preset the engine lacks selects nothing and shows no line.
    core::InstrumentDraft unknown = lab.draft();
    unknown.preset = "No Such Preset";
    lab.set_draft(unknown);
    QCOMPARE(presets->currentIndex(), -1);
    QVERIFY(inspector->preset_line()->isHidden());

    // Reset removes the override: the slider shows the default, untouched.
    slider->reset_button()->click();
    QVERIFY(!lab.draft().values.contains(slider->param().name));
  }
};

TONVEL_QT_TEST(InstrumentLabViewsTest)
#include "instrument_lab_views_test.moc"
