// The envelope lab as the wave lab's tool table builds it, over the fake
// compiler session: the pickers, the empty states and the measured envelope
// with the ideal ADSR, as assistive technologies read them; and its
// pictures in both appearances (pictures/envelope-lab-light.png, -dark.png).

#include <QAccessible>
#include <QComboBox>
#include <QTest>
#include <memory>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_ui/core/wavelab/envelope_lab.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/models/wavelab/envelope_lab_model.hpp"
#include "tonvel_ui/models/wavelab/wave_lab_workspace.hpp"
#include "tonvel_ui/testing/envelope_lab_fixture.hpp"
#include "tonvel_ui/testing/picture_window.hpp"
#include "tonvel_ui/testing/pictures.hpp"
#include "tonvel_ui/testing/view_test_support.hpp"
#include "tonvel_ui/views/envelope_views.hpp"
#include "tonvel_ui/views/wavelab/envelope_lab_view.hpp"
#include "tonvel_ui/views/wavelab/wave_lab_tools.hpp"
#include "wave_lab_rig.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::views;
namespace td = tonvel_design::core;
namespace mt = tonvel_ui::models::testing;

namespace {

// Reads the text an assistive technology receives, through the widget's QAccessible interface
// rather than its properties, so the view's own accessible name and value are what the test
// checks.
QString envelope_name(QWidget* w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name); }
QString envelope_value(QWidget* w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Value); }

// Collects the picker's item texts in index order, so a comparison checks both the items and their
// order; an empty picker gives an empty list.
QStringList envelope_items(const QComboBox* picker) {
  QStringList items;
  for (int i = 0; i < picker->count(); ++i) items << picker->itemText(i);
  return items;
}

// A window, nothing compiled, and the wave lab's tool parts over it.
struct EnvelopeViewRig : views::testing::WaveLabRig {
  EnvelopeViewRig() : WaveLabRig(false) {}

  // Builds the view through the wave lab's tool table for the envelope tool, so the test sees what
  // the lab itself constructs; the caller owns the result.
  std::unique_ptr<EnvelopeLabView> make() { return WaveLabRig::make<EnvelopeLabView>(core::WaveLabTool::envelope); }
  // Installs the fake compile's envelope preview; false means it could not, which the callers turn
  // into a failed check.
  bool preview() { return mt::install_envelope_preview(w.model, *w.compiler, w.clock, w.executor); }
  // The analysis and the program export answered, the theory shown.
  bool measured(EnvelopeLabView& view) {
    // The && short-circuits, so nothing is awaited when no run was asked for; qWaitFor then polls
    // for its default five seconds.
    return mt::answer_envelope_run(*w.compiler, w.executor) &&
           QTest::qWaitFor([&] { return view.showing_envelope() && view.model().theory().has_value(); });
  }
};

}  // namespace

class EnvelopeLabViewTest : public QObject {
  Q_OBJECT

 private slots:
  void readsTheLabForAssistiveTechnologies() {
    EnvelopeViewRig rig;
    auto view = rig.make();
    QVERIFY(view != nullptr);
    view->resize(1000, 400);
    view->show();

    // Before the first compile: no pickers, and the empty state asks to
    // compile.
    QVERIFY(!view->track_picker()->isVisibleTo(view.get()));
    QVERIFY(!view->note_picker()->isVisibleTo(view.get()));
    QVERIFY(!view->showing_envelope());
    QCOMPARE(envelope_name(view->empty_state()), QStringLiteral("No envelope"));
    QCOMPARE(envelope_value(view->empty_state()),
             QString::fromUtf8(core::envelope_lab_text::kCompileFirst.data()));

    // Once a preview exists the pickers appear: the track picker lists the fake compile's two
    // tracks in order with the first selected, and the notes are numbered from 1 with start times
    // one second apart.
    QVERIFY(rig.preview());
    QVERIFY(view->track_picker()->isVisibleTo(view.get()));
    QVERIFY(view->note_picker()->isVisibleTo(view.get()));
    QCOMPARE(view->track_picker()->accessibleName(), QStringLiteral("Track"));
    QCOMPARE(envelope_items(view->track_picker()), (QStringList{"piano", "lead"}));
    QCOMPARE(envelope_value(view->track_picker()), QStringLiteral("piano"));
    QCOMPARE(view->note_picker()->accessibleName(), QStringLiteral("Note"));
    QCOMPARE(envelope_items(view->note_picker()),
             (QStringList{"1: C4 at 0:00.000", "2: C#4 at 0:01.000", "3: D4 at 0:02.000", "4: D#4 at 0:03.000"}));

    QVERIFY(rig.measured(*view));
    // The ideal envelope arrives as a core::ADSRSpec and is compared field by field with {0.02,
    // 0.2, 0.6, 0.3}.
    QCOMPARE(view->model().theory(), (std::optional<core::ADSRSpec>{{0.02, 0.2, 0.6, 0.3}}));
    QCOMPARE(envelope_name(view->plot()), QStringLiteral("Envelope"));
    QVERIFY(envelope_value(view->plot()).startsWith(QStringLiteral("attack ")));
    QVERIFY(!envelope_value(view->plot()).contains(QStringLiteral("attack not measured")));
    // The plot's value is exactly core::envelope_plot_value of the stored measurement, so the
    // spoken text and the core formatter cannot drift apart.
    QCOMPARE(envelope_value(view->plot()),
             QString::fromStdString(core::envelope_plot_value(*view->model().measurement())));

    // The last note starts where the three-second stem ends.
    view->note_picker()->setCurrentIndex(3);
    // QComboBox::setCurrentIndex does not emit activated, which Qt sends only for user choices, so
    // the test emits it to reach the view's handler.
    emit view->note_picker()->activated(3);
    QVERIFY(!view->showing_envelope());
    // With no samples under note 4 the view leaves the plot for the empty state and keeps that
    // note selected.
    QCOMPARE(envelope_value(view->empty_state()), QStringLiteral("The note is outside the rendered audio."));
    QCOMPARE(envelope_value(view->note_picker()), QStringLiteral("4: D#4 at 0:03.000"));

    // Another track goes back to its first note; "lead" has the same stem.
    emit view->track_picker()->activated(1);
    // Activating index 1 selects lead, and the note picker is rebuilt at index 0 with lead's two
    // notes.
    QCOMPARE(view->model().track()->name, std::string("lead"));
    QCOMPARE(view->note_picker()->currentIndex(), 0);
    QCOMPARE(envelope_items(view->note_picker()).size(), 2);
    // The track change starts a new analysis run that must be answered before QTRY_VERIFY, which
    // polls, can see the envelope again.
    QVERIFY(mt::answer_envelope_run(*rig.w.compiler, rig.w.executor));
    QTRY_VERIFY(view->showing_envelope());
  }

  void rendersTheLabInBothAppearances() {
    for (const auto& [ap, name] : {std::pair{td::Appearance::light, "envelope-lab-light.png"},
                                   std::pair{td::Appearance::dark, "envelope-lab-dark.png"}}) {
      EnvelopeViewRig rig;
      // Here the preview is installed before the view exists, so the view must take up state
      // already present when it is built.
      QVERIFY(rig.preview());
      auto view = rig.make();
      tonvel_ui::testing::dress_for_picture(*view, ap);
      view->resize(1100, 600);
      view->show();
      QVERIFY(QTest::qWaitForWindowExposed(view.get()));
      QVERIFY(rig.measured(*view));
      QCoreApplication::processEvents();
      QVERIFY(tonvel_ui::testing::save_picture(*view, QString::fromLatin1(name)));
    }
  }
};

// Registers the test class with the shared runner; the .moc include follows because Q_OBJECT is
// declared in this .cpp.
TONVEL_QT_TEST(EnvelopeLabViewTest)
#include "envelope_lab_view_test.moc"
