// The one settings window, opened by "Settings…" from any document window:
// its theme, font size and waveform switch change every open window at
// once.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "shell_fixture.hpp"
#include "tonvel_ui/models/midi_backend.hpp"
#include "tonvel_ui/models/midi_input.hpp"
#include "tonvel_ui/views/code/code_space.hpp"
#include "tonvel_ui/views/master_strip.hpp"
#include "tonvel_ui/views/settings_view.hpp"
#include "zuph/document_window.hpp"

using namespace zuph;
using namespace zuph::testing;

namespace {

// A MIDI backend whose open always fails and which lists no sources, so a MidiInput can be built
// and handed to the shell without any real sequencer.
class NoSequencer final : public tonvel_ui::models::MidiBackend {
 public:
  std::expected<void, tonvel_ui::models::MidiOpenError> open(Callbacks) override {
    return std::unexpected(tonvel_ui::models::MidiOpenError{});
  }
  std::vector<std::string> connect_sources() override { return {}; }
  void close() override {}
};

// Null when the window's workspace is not a CodeSpace, which is why the test checks both windows
// before using the result.
tonvel_ui::views::CodeSpace* code_space_of(DocumentWindow* w) {
  return qobject_cast<tonvel_ui::views::CodeSpace*>(w->root().workspace());
}

}  // namespace

class SettingsWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void settingsFollowInEveryWindow() {
    Shell shell;
    NoSequencer backend;
    tonvel_ui::models::MidiInput midi(backend, shell.audio, true, [](bool) {});
    // Given to the document controller before either window opens; the backend and input live on
    // the stack for the whole test.
    shell.documents->set_midi_input(&midi);
    DocumentWindow* first = shell.window();
    DocumentWindow* second = shell.window();
    QVERIFY(code_space_of(first) && code_space_of(second));

    first->action("settings")->trigger();
    tonvel_ui::views::SettingsView* settings = shell.documents->settings_window();
    QVERIFY(settings && settings->isVisible());
    QVERIFY(!settings->isModal());
    // The second window's item shows the same window.
    second->action("settings")->trigger();
    // A second trigger from another window gives back the same pointer: there is one shared
    // settings window.
    QCOMPARE(shell.documents->settings_window(), settings);

    QComboBox& picker = settings->theme_picker();
    picker.setCurrentIndex(1);
    // Qt emits activated only on user interaction, not on setCurrentIndex, so the test emits it
    // itself to act as a user's choice.
    emit picker.activated(1);
    settings->larger_button().click();
    // Each window's own theme button and font size must show the change made once in the settings
    // window.
    for (DocumentWindow* w : {first, second}) {
      QCOMPARE(code_space_of(w)->theme_menu_button().text(), QString::fromUtf8("Graphite \u00b7 14 pt"));
      QCOMPARE(code_space_of(w)->font_size(), 14.0);
    }
    // The waveform goes in both windows.
    QVERIFY(first->root().master_strip()->isVisible());
    settings->waveform_toggle().click();
    for (DocumentWindow* w : {first, second}) QVERIFY(!w->root().master_strip()->isVisible());
    // A change from a window's own menu reaches the settings window.
    code_space_of(second)->theme_menu_button().menu()->actions().at(1)->trigger();
    QCOMPARE(picker.currentText(), QString("Aurora"));
  }
};

TONVEL_QT_TEST(SettingsWindowTest)
#include "settings_window_test.moc"
