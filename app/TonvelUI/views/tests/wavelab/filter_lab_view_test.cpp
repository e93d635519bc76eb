// The filter lab's view: its parameter column against the registry, its
// reference button, the plots' accessible texts, a stored effect the
// registry lacks, and pictures of it in both appearances with a "before".

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/models/wavelab/filter_lab_model.hpp"
#include "tonvel_ui/testing/manual_executor.hpp"
#include "tonvel_ui/testing/manual_scheduler.hpp"
#include "tonvel_ui/testing/picture_window.hpp"
#include "tonvel_ui/testing/pictures.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/param_rows.hpp"
#include "tonvel_ui/views/plot_canvas.hpp"
#include "tonvel_ui/views/wavelab/filter_lab_view.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::views;
namespace td = tonvel_design::core;

namespace {

// Every parameter spans 0 to 100 with the given default; only the unit "choice" gets the two
// choices soft and hard, and the unit is compared as a std::string so the text, not the pointer,
// decides.
core::LabParam filter_view_param(const char* name, const char* unit, double fallback) {
  core::LabParam p;
  p.name = name;
  p.unit = unit;
  p.min = 0;
  p.max = 100;
  p.default_value = fallback;
  if (std::string(unit) == "choice") p.choices = std::vector<std::string>{"soft", "hard"};
  return p;
}

// One effect "shaper" with two numbers, a choice without a default, a list
// parameter (not edited here) and one preset.
core::LabRegistry filter_view_registry() {
  // Of the four parameters only the two scalars become sliders and only curve a choice row, as the
  // first test counts; bands, a hertz_list, gets no row.
  core::LabEffect e;
  e.kind = "shaper";
  e.title = "Shaper";
  e.doc = "Shapes things.";
  e.params = {filter_view_param("drive", "scalar", 10), filter_view_param("tone", "scalar", 50),
              filter_view_param("curve", "choice", 0), filter_view_param("bands", "hertz_list", 0)};
  core::LabPreset warm;
  warm.name = "warm";
  warm.doc = "Gentle.";
  warm.values = {{"tone", 20}};
  warm.choices = {{"curve", "soft"}};
  e.presets = {warm};
  core::LabRegistry r;
  r.effects = {e};
  return r;
}

// A record of a flat 0…-3 dB magnitude and a single-sample impulse.
tonvel_bridge::EffectResponse filter_view_record(std::int64_t fft) {
  tonvel_bridge::EffectResponse r;
  r.sample_rate = 48000;
  r.fft_size = fft;
  // Bins are spaced 48000 / fft apart and there are fft / 2 + 1 of them: at 4096 that is about
  // 11.72 Hz over 2049 bins.
  r.bin_hz = 48000.0 / static_cast<double>(fft);
  const auto bins = static_cast<std::size_t>(fft / 2 + 1);
  r.magnitude_db.assign(bins, 0.0F);
  // Only the last bin is lowered, so the magnitude plot reads from -3.0 to 0.0 dB; the flat 0.25
  // ms group delay reads as 0.2 ms at one decimal.
  r.magnitude_db.back() = -3;
  r.phase.assign(bins, 0.0F);
  r.group_delay_ms.assign(bins, 0.25F);
  // The impulse is capped at 8192 samples, so at fft 32768 it holds 8192, the count the conditions
  // text names.
  r.impulse.assign(static_cast<std::size_t>(std::min<std::int64_t>(fft, 8192)), 0.0F);
  r.impulse[0] = 1;
  return r;
}

// The view over a registry of the test's, a manual clock and executor and
// a measurement of the test's (none: the engine library's).
struct FilterViewRig {
  models::MemorySettings settings;
  models::ManualScheduler clock;
  models::ManualExecutor executor;
  core::LabRegistry registry;
  // Each kind the fake measure was asked for, in call order; it stays empty when the engine
  // library measures.
  std::vector<std::string> kinds;
  // Declared last, so it is destroyed first, before the kinds vector and the services its model
  // was built with.
  std::unique_ptr<FilterLabView> view;

  // With fake, the measure records the kind and returns filter_view_record at the requested FFT
  // size; without it, measure stays empty.
  explicit FilterViewRig(core::LabRegistry r, bool fake = true) : registry(std::move(r)) {
    models::FilterLabModel::Measure measure;
    if (fake) {
      measure = [this](const std::string& kind, const auto&, double, std::int64_t size, double) {
        kinds.push_back(kind);
        return std::expected<tonvel_bridge::EffectResponse, tonvel_bridge::TonvelError>(filter_view_record(size));
      };
    }
    view = std::make_unique<FilterLabView>(
        std::make_unique<models::FilterLabModel>(models::FilterLabModel::Services{settings, clock, executor, measure}),
        registry);
  }

  // Advances the manual clock by the model's kWait so its timed measurement comes due, runs every
  // queued job, then lets Qt deliver the result to the view.
  void measure() {
    clock.advance(models::FilterLabModel::kWait);
    executor.run_all();
    QCoreApplication::processEvents();
  }
};

}  // namespace

class FilterLabViewTest : public QObject {
  Q_OBJECT

 private slots:
  void presetsReplaceAndResetsRemoveOneName() {
    FilterViewRig rig(filter_view_registry());
    rig.settings.set_value("filterLabKind", "shaper");
    FilterLabView& v = *rig.view;
    QCOMPARE(v.sliders().size(), std::size_t{2});
    QCOMPARE(v.choice_rows().size(), std::size_t{1});
    QCOMPARE(v.effect_doc()->full_text(), QStringLiteral("Shapes things."));
    // No default choice: the empty text, not sent.
    QCOMPARE(v.choice_rows()[0]->picker()->currentIndex(), -1);
    QVERIFY(!v.preset_button()->isHidden());

    v.model().set_value("drive", 70);
    v.model().set_value("tone", 90);
    QCOMPARE(v.preset_button()->menu()->actions().size(), 1);
    v.preset_button()->menu()->actions()[0]->trigger();
    // The preset's values replace the user's whole: drive is back at its default.
    QCOMPARE(v.model().settings().values, (std::map<std::string, double>{{"tone", 20}}));
    QCOMPARE(v.model().settings().choices.at("curve"), std::string("soft"));

    // Trace: the preset left {tone: 20}; setting drive gives {drive: 40, tone: 20}, and resetting
    // the second slider, tone, removes only its name, leaving {drive: 40}.
    v.model().set_value("drive", 40);
    v.sliders()[1]->reset_button()->click();
    QCOMPARE(v.model().settings().values, (std::map<std::string, double>{{"drive", 40}}));
    // Defaults empties both the values and the choices maps, so every parameter falls back to the
    // registry's default.
    v.defaults_button()->click();
    QVERIFY(v.model().settings().values.empty());
    QVERIFY(v.model().settings().choices.empty());
  }

  void keepingBeforeNeedsAResponse() {
    FilterViewRig rig(filter_view_registry());
    FilterLabView& v = *rig.view;
    const QString keep = QStringLiteral("Keep as “before”");
    QCOMPARE(v.reference_button()->text(), keep);
    // Before any response exists the click keeps nothing and the text stays, while the empty state
    // still reads Measuring….
    v.reference_button()->click();
    QVERIFY(!v.model().reference());
    QCOMPARE(v.reference_button()->text(), keep);
    QVERIFY(!v.showing_plots());
    QCOMPARE(v.empty_state()->message(), QStringLiteral("Measuring…"));

    v.show();
    rig.measure();
    QVERIFY(v.showing_plots());
    // With a response shown the click stores it as the reference and the button turns into the
    // clear action.
    v.reference_button()->click();
    QVERIFY(v.model().reference());
    QCOMPARE(v.reference_button()->text(), QStringLiteral("Clear “before”"));
  }

  void plotsSayWhatTheyShow() {
    FilterViewRig rig(filter_view_registry());
    FilterLabView& v = *rig.view;
    v.show();
    rig.measure();
    // With no kind stored in the settings, the one measurement asked for kind filter, not the
    // registry's only effect shaper.
    QCOMPARE(rig.kinds, std::vector<std::string>{"filter"});
    const auto& plots = v.plots();
    QCOMPARE(plots.size(), std::size_t{4});
    const QStringList names{"Magnitude (dB)", "Phase (rad, latency removed)", "Group delay (ms)",
                            "Impulse response"};
    // Each value follows from filter_view_record: magnitude -3 to 0 dB, phase all zero, group
    // delay 0.25 ms at one decimal, impulse peak 1.
    const QStringList values{"from -3.0 to 0.0 dB", "from 0.0 to 0.0 rad", "from 0.2 to 0.2 ms", "peak 1.000"};
    for (qsizetype i = 0; i < names.size(); ++i) {
      QCOMPARE(plots[static_cast<std::size_t>(i)]->accessibleName(), names[i]);
      QCOMPARE(plots[static_cast<std::size_t>(i)]->accessible_value(), values[i]);
    }
    QVERIFY(v.conditions()->full_text().startsWith("Measured by running the effect on an impulse of -20 dBFS"));

    // Toggling the axis redraws without measuring.
    v.log_box()->click();
    // Nothing is pending on the executor after the clock moves, so the axis toggle only redraws;
    // the box's new state is stored under kFilterLabLog.
    rig.clock.advance(1);
    QCOMPARE(rig.executor.pending(), std::size_t{0});
    QCOMPARE(rig.settings.read(core::settings::kFilterLabLog), false);

    // The FFT picker measures again at the new size.
    v.size_picker()->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, so the test emits it; index 2 asks for 32768
    // points, which the fake record then carries.
    emit v.size_picker()->activated(2);
    rig.measure();
    QCOMPARE(v.model().response()->fft_size, std::int64_t{32768});
    QVERIFY(v.conditions()->full_text().endsWith("The impulse plot shows the first 8192 samples."));
  }

  // A stored effect that the registry lacks leaves the column empty, hides
  // the presets, and still reaches the engine, whose error shows.
  void anUnknownStoredEffectShowsTheEnginesError() {
    // fake false leaves the engine library to measure an effect kind the registry does not list.
    FilterViewRig rig(filter_view_registry(), false);
    rig.settings.set_value("filterLabKind", "gone-effect");
    FilterLabView& v = *rig.view;
    QVERIFY(v.sliders().empty());
    QVERIFY(v.choice_rows().empty());
    QVERIFY(v.effect_doc() == nullptr);
    QVERIFY(v.preset_button()->isHidden());
    QCOMPARE(v.effect_picker()->currentIndex(), -1);
    v.show();
    rig.measure();
    QVERIFY(QTest::qWaitFor([&] { return v.model().error().has_value(); }, 60000));
    QVERIFY(!v.showing_plots());
    QCOMPARE(v.empty_state()->title(), QStringLiteral("No response"));
    // The empty state shows the model's error text as is, and that text names the unknown kind.
    QCOMPARE(v.empty_state()->message(), QString::fromStdString(*v.model().error()));
    QVERIFY2(v.empty_state()->message().contains("gone-effect"), qPrintable(v.empty_state()->message()));
  }

  // The engine's own filter, held as "before" at its defaults and measured
  // again at a resonant 800 Hz.
  void rendersTheFilterLabInBothAppearances() {
    for (const auto& [ap, name] : {std::pair{td::Appearance::light, "filter-lab-light.png"},
                                   std::pair{td::Appearance::dark, "filter-lab-dark.png"}}) {
      // The shared registry and the engine library's measure: the defaults are measured and kept
      // as before, cutoff and resonance change, and the wait ends once a second response differs
      // from the reference, so both curves are drawn.
      FilterViewRig rig(core::LabRegistry::shared(), false);
      FilterLabView& v = *rig.view;
      tonvel_ui::testing::dress_for_picture(v, ap);
      v.resize(1280, 820);
      v.show();
      QVERIFY(QTest::qWaitForWindowExposed(&v));
      rig.measure();
      QVERIFY(QTest::qWaitFor([&] { return v.model().response().has_value(); }, 60000));
      v.reference_button()->click();
      v.model().set_value("cutoff", 800);
      v.model().set_value("resonance", 4);
      rig.measure();
      QVERIFY(QTest::qWaitFor([&] { return v.model().response() != v.model().reference(); }, 60000));
      QVERIFY(v.showing_plots());
      QVERIFY(tonvel_ui::testing::save_picture(v, QString::fromLatin1(name)));
    }
  }
};

// Registers the test class with the shared runner; the .moc include follows because Q_OBJECT is
// declared in this .cpp.
TONVEL_QT_TEST(FilterLabViewTest)
#include "filter_lab_view_test.moc"
