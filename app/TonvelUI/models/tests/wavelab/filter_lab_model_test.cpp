#include <QSignalSpy>
#include <QTest>
#include <string>
#include <vector>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_ui/core/settings_table.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/models/wavelab/filter_lab_model.hpp"
#include "tonvel_ui/testing/manual_executor.hpp"
#include "tonvel_ui/testing/manual_scheduler.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::models;

namespace {

// One call the model made to the engine library.
struct FilterLabCall {
  std::string kind;
  std::map<std::string, tonvel_bridge::LabParam> parameters;
  double rate = 0;
  std::int64_t size = 0;
  double amplitude = 0;
};

// A filter lab over the engine library's own measurement, recording each
// call; the clock and the executor move by hand.
struct FilterLabRig {
  MemorySettings settings;
  ManualScheduler clock;
  ManualExecutor executor;
  std::vector<FilterLabCall> calls;
  FilterLabModel model{{settings, clock, executor,
                        [this](const std::string& kind, const std::map<std::string, tonvel_bridge::LabParam>& p,
                               double rate, std::int64_t size, double amplitude) {
                          calls.push_back({kind, p, rate, size, amplitude});
                          return tonvel_bridge::TonvelLab::effect_response(kind, p, rate, size, amplitude);
                        }}};

  // Lets the 40 ms pass and runs what reached the executor; the outcome
  // lands through the event loop.
  void measure_now() {
    clock.advance(FilterLabModel::kWait);
    executor.run_all();
    QCoreApplication::processEvents();
  }
};

}  // namespace

class FilterLabModelTest : public QObject {
  Q_OBJECT

 private slots:
  void theFirstRunMeasuresTheDefaults() {
    FilterLabRig rig;
    QCOMPARE(rig.model.key(), std::string("filter-20.08192"));
    rig.model.start();
    rig.clock.advance(0.039);
    QCOMPARE(rig.executor.pending(), std::size_t{0});
    rig.clock.advance(0.001);
    QCOMPARE(rig.executor.pending(), std::size_t{1});
    rig.executor.run_all();
    QVERIFY(models::testing::wait_until([&] { return rig.model.response().has_value(); }));
    QCOMPARE(rig.calls.size(), std::size_t{1});
    const FilterLabCall& c = rig.calls.front();
    QCOMPARE(c.kind, std::string("filter"));
    QVERIFY(c.parameters.empty());
    QCOMPARE(c.rate, 48000.0);
    QCOMPARE(c.size, std::int64_t{8192});
    QCOMPARE(c.amplitude, 0.1);
    QCOMPARE(rig.model.response()->magnitude_db.size(), std::size_t{4097});
    QVERIFY(!rig.model.error());

    // The axis is no part of the measurement.
    rig.model.set_log_axis(false);
    rig.clock.advance(1);
    QCOMPARE(rig.executor.pending(), std::size_t{0});
    QCOMPARE(rig.model.log_axis(), false);
  }

  // A change during the wait ends the run before the engine: a burst of
  // slider moves is measured once, with the last value.
  void aBurstOfChangesRunsTheEngineOnce() {
    FilterLabRig rig;
    rig.model.start();
    for (double hz : {300.0, 600.0, 900.0}) {
      rig.clock.advance(0.02);
      rig.model.set_value("cutoff", hz);
    }
    rig.clock.advance(0.039);
    QCOMPARE(rig.executor.pending(), std::size_t{0});
    rig.measure_now();
    QCOMPARE(rig.calls.size(), std::size_t{1});
    QCOMPARE(rig.calls.front().parameters.at("cutoff"), tonvel_bridge::LabParam::number(900));
    QCOMPARE(rig.model.key(), std::string("filtercutoff=900.0-20.08192"));
  }

  // Runs overlap; one overtaken by a later change writes nothing, neither
  // a response nor an error.
  void overtakenRunsWriteNothing() {
    FilterLabRig rig;
    rig.settings.set_value("filterLabKind", "no-such-effect");
    rig.model.start();
    rig.clock.advance(FilterLabModel::kWait);
    rig.model.set_kind("filter");
    rig.clock.advance(FilterLabModel::kWait);
    QCOMPARE(rig.executor.pending(), std::size_t{2});
    QSignalSpy errors(&rig.model, &FilterLabModel::errorChanged);
    QSignalSpy responses(&rig.model, &FilterLabModel::responseChanged);
    // The overtaken run lands first, then the current one.
    rig.executor.run_next();
    QCoreApplication::processEvents();
    rig.executor.run_next();
    QCoreApplication::processEvents();
    QCOMPARE(rig.calls.size(), std::size_t{2});
    QCOMPARE(rig.calls[0].kind, std::string("no-such-effect"));
    // The failing run was overtaken: its error never shows.
    QVERIFY(!rig.model.error());
    QCOMPARE(errors.count(), 0);
    QVERIFY(rig.model.response());
    QCOMPARE(responses.count(), 1);
  }

  // The error stays while a new run is under way, so "Measuring…" shows
  // only before the first outcome; a success clears it.
  void anErrorSurvivesUntilTheNextOutcome() {
    FilterLabRig rig;
    rig.settings.set_value("filterLabKind", "no-such-effect");
    rig.model.start();
    rig.measure_now();
    QVERIFY(models::testing::wait_until([&] { return rig.model.error().has_value(); }));
    QVERIFY2(rig.model.error()->find("no-such-effect") != std::string::npos, rig.model.error()->c_str());
    QVERIFY(!rig.model.response());
    rig.model.set_kind("filter");
    rig.clock.advance(FilterLabModel::kWait);
    QVERIFY(rig.model.error());
    rig.executor.run_all();
    QVERIFY(models::testing::wait_until([&] { return rig.model.response().has_value(); }));
    QVERIFY(!rig.model.error());
  }

  // Another effect empties the values, the choices and the reference; the
  // old response stays until the new one lands. Presets, the defaults and
  // the level keep the reference.
  void anotherEffectStartsAfresh() {
    FilterLabRig rig;
    rig.model.toggle_reference();
    QVERIFY(!rig.model.reference());
    rig.model.start();
    rig.measure_now();
    QVERIFY(models::testing::wait_until([&] { return rig.model.response().has_value(); }));
    rig.model.toggle_reference();
    QVERIFY(rig.model.reference());

    core::LabPreset preset;
    preset.values = {{"q", 2}};
    preset.choices = {{"mode", "lowpass"}};
    rig.model.set_value("cutoff", 500);
    rig.model.apply_preset(preset);
    QCOMPARE(rig.model.settings().values, (std::map<std::string, double>{{"q", 2}}));
    QCOMPARE(rig.model.settings().choices.at("mode"), std::string("lowpass"));
    rig.model.set_amplitude_db(-6);
    QCOMPARE(rig.model.settings().amplitude_db, -6.0);
    QVERIFY(rig.model.reference());

    const auto before = rig.model.response();
    rig.model.set_kind("chorus");
    QVERIFY(rig.model.settings().values.empty());
    QVERIFY(rig.model.settings().choices.empty());
    QVERIFY(!rig.model.reference());
    QCOMPARE(rig.model.response(), before);
    QCOMPARE(rig.settings.read(core::settings::kFilterLabKind), QStringLiteral("chorus"));
  }
};

TONVEL_QT_TEST(FilterLabModelTest)
#include "filter_lab_model_test.moc"
