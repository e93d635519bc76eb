// The filter lab as a document window shows it: the wave lab opened by the
// window's own workspace picker, the filter lab picked in its tool list,
// then measured, held as "before", re-measured at another FFT size and
// moved to another effect through its own controls.

#include <QAccessible>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "shell_fixture.hpp"
#include "wave_lab_fixture.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_ui/models/wavelab/filter_lab_model.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/plot_canvas.hpp"
#include "tonvel_ui/views/root_view.hpp"
#include "tonvel_ui/views/wavelab/filter_lab_view.hpp"
#include "tonvel_ui/views/wavelab/wave_lab_space.hpp"
#include "zuph/document_window.hpp"

using namespace zuph;
using namespace zuph::testing;
using tonvel_ui::views::FilterLabView;

namespace {

FilterLabView* open_filter_lab(DocumentWindow* w) {
  auto* lab = open_wave_lab_view<FilterLabView>(w, tonvel_ui::core::WaveLabTool::filter);
  // A view added to a shown window is shown by the event loop; its first
  // measurement starts then.
  if (lab != nullptr && !QTest::qWaitFor([lab] { return lab->isVisible(); })) return nullptr;
  return lab;
}

// The 40 ms pass on the window's clock, the engine runs on its executor and
// the outcome lands.
bool filter_lab_measured(Shell& shell, FilterLabView* lab) {
  shell.clock.advance(tonvel_ui::models::FilterLabModel::kWait);
  shell.executor.run_all();
  return QTest::qWaitFor([&] { return lab->showing_plots(); }, 60000);
}

}  // namespace

class FilterLabWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void theWindowOpensTheFilterLabAndItsControlsWork() {
    Shell shell;
    DocumentWindow* w = shell.window();
    w->resize(1400, 900);
    FilterLabView* lab = open_filter_lab(w);
    QVERIFY(lab != nullptr);
    QCOMPARE(shell.settings.value("waveLabTool")->toString(), QStringLiteral("filter"));
    QCOMPARE(lab->empty_state()->message(), QStringLiteral("Measuring…"));
    QVERIFY(filter_lab_measured(shell, lab));
    QCOMPARE(lab->effect_picker()->currentData().toString(), QStringLiteral("filter"));
    QCOMPARE(lab->model().response()->fft_size, std::int64_t{8192});
    QVERIFY(!lab->sliders().empty());

    QTest::mouseClick(lab->reference_button(), Qt::LeftButton);
    QCOMPARE(lab->reference_button()->text(), QStringLiteral("Clear “before”"));

    // The FFT picker: the stored size, a new run, the reference kept.
    QComboBox* size = lab->size_picker();
    size->setCurrentIndex(0);
    emit size->activated(0);
    QCOMPARE(shell.settings.value("filterLabSize")->toInt(), 2048);
    QVERIFY(filter_lab_measured(shell, lab));
    QTRY_COMPARE(lab->model().response()->fft_size, std::int64_t{2048});
    QVERIFY(lab->model().reference());

    // Another effect: its own rows, no reference, a warning line.
    QComboBox* effect = lab->effect_picker();
    const int chorus = effect->findData(QStringLiteral("chorus"));
    QVERIFY(chorus >= 0);
    effect->setCurrentIndex(chorus);
    emit effect->activated(chorus);
    QCOMPARE(shell.settings.value("filterLabKind")->toString(), QStringLiteral("chorus"));
    QVERIFY(!lab->model().reference());
    QCOMPARE(lab->reference_button()->text(), QStringLiteral("Keep as “before”"));
    QVERIFY(lab->conditions()->full_text().contains("varies in time"));
    shell.clock.advance(tonvel_ui::models::FilterLabModel::kWait);
    shell.executor.run_all();
    QTRY_VERIFY(lab->model().response() && lab->model().response()->fft_size == 2048 &&
                lab->effect_doc() != nullptr);
    QCOMPARE(QAccessible::queryAccessibleInterface(lab->plots()[3])->text(QAccessible::Name),
             QStringLiteral("Impulse response"));
  }
};

TONVEL_QT_TEST(FilterLabWindowTest)
#include "filter_lab_window_test.moc"
