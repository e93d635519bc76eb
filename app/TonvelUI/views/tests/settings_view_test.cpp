// The settings window over a settings map, the models' fake audio service
// and a MIDI input over a scripted backend: what a new user sees, the font
// size stepper, the theme picker, the monitor level that is never written
// back rounded, and the MIDI switch, sources and failure line.

#include <QCheckBox>
#include <QComboBox>
#include <QMenuBar>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <limits>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_ui/models/alsa_midi_backend.hpp"
#include "tonvel_ui/models/midi_input.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/settings_view.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::views;

namespace {

// A MidiBackend the test scripts by hand: `sources` is what connect_sources hands back, `fail`
// decides whether open fails, and `opens`/`closes` count the calls.
class ScriptedMidi final : public models::MidiBackend {
 public:
  // When set, every open returns this error; when empty, open succeeds.
  std::optional<models::MidiOpenError> fail;
  std::vector<std::string> sources;
  int opens = 0;
  int closes = 0;

  std::expected<void, models::MidiOpenError> open(Callbacks) override {
    // Counted before the failure check, so a failed open still adds one.
    ++opens;
    if (fail) return std::unexpected(*fail);
    return {};
  }
  std::vector<std::string> connect_sources() override { return sources; }
  void close() override { ++closes; }
};

struct SettingsRig {
  // With no backend given, the rig's own scripted backend is used. The input starts enabled from
  // the stored "midiInputEnabled", or true when the key is absent, and the callback writes each
  // switch change back under the same key.
  explicit SettingsRig(models::MidiBackend* backend = nullptr)
      : midi(backend ? *backend : scripted, audio, settings.boolean("midiInputEnabled").value_or(true),
             [this](bool on) { settings.set_value("midiInputEnabled", on); }),
        view(settings, audio, midi) {}

  // Declaration order is construction order: settings, audio and scripted exist before midi's
  // initializer reads them, and view is built last over all three.
  models::MemorySettings settings;
  models::testing::FakeAudio audio;
  ScriptedMidi scripted;
  models::MidiInput midi;
  // Declared last, so it is also destroyed first, before the MIDI input and settings it holds.
  SettingsView view;
};

}  // namespace

class SettingsViewTest : public QObject {
  Q_OBJECT

 private slots:
  void aNewUserSeesTheDefaults() {
    SettingsRig rig;
    QVERIFY(!rig.view.isModal());
    QCOMPARE(rig.view.width(), SettingsView::kWidth);
    QVERIFY(!rig.view.findChild<QMenuBar*>());
    QCOMPARE(rig.view.theme_picker().currentText(), QString("Aurora"));
    QCOMPARE(rig.view.font_size_label().full_text(), QString("13 pt"));
    QVERIFY(rig.view.waveform_toggle().isChecked());
    QCOMPARE(rig.view.monitor_slider().value(), -60);
    QCOMPARE(rig.view.monitor_readout().full_text(), QString("-6.0 dB"));
    QVERIFY(rig.view.midi_toggle().isChecked());
    QCOMPARE(rig.view.sources_label().full_text(), QString("None connected"));
    QVERIFY(rig.view.midi_error_label().isHidden());
    QCOMPARE(rig.view.output_label().full_text(), QString("Output idle"));
  }

  void themePickerStoresIdsAndShowsNoneForUnknown() {
    SettingsRig rig;
    QComboBox& picker = rig.view.theme_picker();
    picker.setCurrentIndex(1);
    // setCurrentIndex alone does not emit activated, which fires only on user choice, so the pick
    // is emitted here to reach the handler that stores index 1's id.
    emit picker.activated(1);
    QCOMPARE(rig.settings.values["editorTheme"].toString(), QString("graphite"));
    rig.settings.set_value("editorTheme", QString("solarised"));
    // An id the picker does not list selects nothing (index -1) rather than falling back to a
    // listed theme.
    QCOMPARE(picker.currentIndex(), -1);
    // Nothing was written back by the update.
    QCOMPARE(rig.settings.values["editorTheme"].toString(), QString("solarised"));
  }

  void fontSizeStepsTheStoredValueWithinItsRange() {
    SettingsRig rig;
    // The label drops the fraction (13.5 shows 13 pt, 14.5 shows 14 pt), while the stepper adds 1
    // to the stored value itself: 13.5 becomes 14.5, not 14.
    rig.settings.set_value("editorFontSize", 13.5);
    QCOMPARE(rig.view.font_size_label().full_text(), QString("13 pt"));
    QTest::mouseClick(&rig.view.larger_button(), Qt::LeftButton);
    QCOMPARE(rig.settings.number("editorFontSize"), std::optional<double>(14.5));
    QCOMPARE(rig.view.font_size_label().full_text(), QString("14 pt"));

    rig.settings.set_value("editorFontSize", 27.5);
    // 27.5 + 1 is held at 28, and at that top the larger button disables; likewise 9.5 − 1 is held
    // at 9 and smaller disables.
    rig.view.larger_button().click();
    QCOMPARE(rig.settings.number("editorFontSize"), std::optional<double>(28));
    QVERIFY(!rig.view.larger_button().isEnabled());
    rig.settings.set_value("editorFontSize", 9.5);
    rig.view.smaller_button().click();
    QCOMPARE(rig.settings.number("editorFontSize"), std::optional<double>(9));
    QVERIFY(!rig.view.smaller_button().isEnabled());

    // A non-finite stored size shows the 13 pt default.
    for (const double odd : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
      rig.settings.set_value("editorFontSize", odd);
      QCOMPARE(rig.view.font_size_label().full_text(), QString("13 pt"));
    }
  }

  void waveformToggleWritesTheSetting() {
    SettingsRig rig;
    rig.view.waveform_toggle().click();
    QCOMPARE(rig.settings.boolean("showMasterWaveform"), std::optional<bool>(false));
    rig.settings.set_value("showMasterWaveform", true);
    QVERIFY(rig.view.waveform_toggle().isChecked());
  }

  void monitorLevelReachesTheServiceAndIsNeverWrittenBackRounded() {
    SettingsRig rig;
    // The slider counts tenths of a dB: −12.53 × 10 = −125.3 shows as −125 and reads "−12.5 dB",
    // yet the service keeps −12.53 because refreshing the slider never writes back.
    rig.audio.gain_db = -12.53;
    emit rig.audio.monitorGainDbChanged();
    QCOMPARE(rig.view.monitor_slider().value(), -125);
    QCOMPARE(rig.view.monitor_readout().full_text(), QString("-12.5 dB"));
    QCOMPARE(rig.audio.gain_db, -12.53);

    // The user's move reaches the service at once.
    rig.view.monitor_slider().setValue(-600);
    // −600 tenths is −60 dB, which the readout shows as minus infinity; 0 shows with an explicit
    // plus sign.
    QCOMPARE(rig.audio.gain_db, -60.0);
    emit rig.audio.monitorGainDbChanged();
    QCOMPARE(rig.view.monitor_readout().full_text(), QString::fromUtf8("-\u221e dB"));
    rig.view.monitor_slider().setValue(0);
    emit rig.audio.monitorGainDbChanged();
    QCOMPARE(rig.view.monitor_readout().full_text(), QString("+0.0 dB"));
  }

  void midiSwitchSourcesAndFailureLine() {
    SettingsRig rig;
    rig.scripted.sources = {"Keys", "Pads"};
    // start opens the backend and lists its sources, joined by ", ".
    rig.midi.start();
    QCOMPARE(rig.view.sources_label().full_text(), QString("Keys, Pads"));
    // Switching off stops the input and, through the rig's callback, stores false.
    rig.view.midi_toggle().click();
    QVERIFY(!rig.midi.enabled());
    QVERIFY(!rig.midi.running());
    QCOMPARE(rig.settings.boolean("midiInputEnabled"), std::optional<bool>(false));

    // No sequencer: the input says why, under the sources.
    rig.scripted.fail = models::MidiOpenError{models::MidiOpenError::Stage::Client, -2};
    // Switching on over a failing open leaves the input enabled but not running, and the error
    // label shows the input's last_error text.
    rig.view.midi_toggle().click();
    QVERIFY(rig.midi.enabled());
    QVERIFY(!rig.view.midi_error_label().isHidden());
    QCOMPARE(rig.view.midi_error_label().full_text(), *rig.midi.last_error());
  }

  void theSystemsSequencerOrItsFailureLine() {
    // This machine's own ALSA sequencer: where there is none (CI), the
    // failure line shows; where there is one, no line.
    models::AlsaMidiBackend alsa;
    SettingsRig rig(&alsa);
    rig.midi.start();
    // Both checks compare against last_error, so they hold whether or not a sequencer is present.
    QCOMPARE(rig.view.midi_error_label().isHidden(), !rig.midi.last_error().has_value());
    QCOMPARE(rig.view.midi_error_label().full_text(), rig.midi.last_error().value_or(QString()));
    // Stopped while the rig and backend are still alive.
    rig.midi.stop();
  }
};

TONVEL_QT_TEST(SettingsViewTest)
#include "settings_view_test.moc"
