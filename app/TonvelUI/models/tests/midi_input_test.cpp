/*
 * Tests MidiInput against a fake backend that counts opens, scans and closes and keeps the
 * callbacks it was given. This lets a test push raw 32-bit words as the backend's thread would, or
 * call handle() directly with decoded events. The Keyboard window compiles a starter and remembers
 * its first track, whose id each note-on must carry. Its count() tallies the recorded engine calls
 * by prefix, such as "on " or "off ". The tests cover word decoding, start failures and their
 * messages, switching on and off, rescans after a setup change, and how held notes pair with
 * note-offs per key and channel.
 */
#include <QSignalSpy>
#include <QTest>
#include <filesystem>

#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_ui/models/transport.hpp"
#include "tonvel_ui/models/alsa_midi_backend.hpp"
#include "tonvel_ui/testing/manual_scheduler.hpp"
#include "tonvel_ui/models/midi_input.hpp"
#include "tonvel_ui/models/tonvel_document.hpp"

using namespace tonvel_ui::models;
using namespace tonvel_ui::models::testing;

namespace {

// While fail is set, open() counts the attempt and returns the error without storing callbacks.
// Each scan returns the current sources.
class FakeMidi final : public MidiBackend {
 public:
  std::optional<MidiOpenError> fail;
  std::vector<std::string> sources = {"Keys"};
  Callbacks callbacks;
  int opens = 0;
  int closes = 0;
  int scans = 0;

  std::expected<void, MidiOpenError> open(Callbacks c) override {
    ++opens;
    if (fail) return std::unexpected(*fail);
    callbacks = std::move(c);
    return {};
  }
  std::vector<std::string> connect_sources() override {
    ++scans;
    return sources;
  }
  void close() override {
    ++closes;
    callbacks = {};
  }
};

// Defaults are velocity 100 on channel 0; off() always carries velocity 0, so events compare equal
// to decoded note-offs.
MidiVoiceEvent on(std::uint8_t key, std::uint8_t velocity = 100, std::uint8_t channel = 0) {
  return {MidiVoiceEvent::Kind::NoteOn, key, velocity, channel};
}
MidiVoiceEvent off(std::uint8_t key, std::uint8_t channel = 0) { return {MidiVoiceEvent::Kind::NoteOff, key, 0, channel}; }

}  // namespace

class MidiInputTest : public QObject {
  Q_OBJECT

  // A window that owns the engine with a compiled starter.
  struct Keyboard : TestWindow {
    FakeMidi backend;
    bool stored = true;
    // The callback records the enabled flag the input hands back when it is switched.
    MidiInput input{backend, audio, true, [this](bool v) { stored = v; }};
    std::int64_t first_track = -1;
    Keyboard() {
      // first_track stays -1 if the compile fails, which the note tests check before going on.
      if (compile_with(*this, compiled(), true)) first_track = cycle().timeline()->tracks.front().id;
      // The compile's own engine calls are dropped, so count() sees only calls made by the input.
      audio.engine_record.calls.clear();
    }
    std::size_t count(const std::string& prefix) const {
      std::size_t n = 0;
      // rfind at position 0 is a starts-with test.
      for (const auto& c : audio.engine_record.calls) n += c.rfind(prefix, 0) == 0;
      return n;
    }
  };

 private slots:
  void decodeTable() {
    struct Case {
      std::uint32_t word;
      std::optional<MidiVoiceEvent> event;
    };
    const Case cases[] = {
        {0x20903C64, on(0x3C, 0x64)},
        {0x2F953C64, on(0x3C, 0x64, 5)},   // the group is ignored
        {0x20903C00, off(0x3C)},           // velocity 0 is a note-off
        {0x20803C40, off(0x3C)},           // release velocity ignored
        {0x20B00740, std::nullopt},        // controller
        {0x20E00040, std::nullopt},        // pitch bend
        {0x40903C64, std::nullopt},        // MIDI 2.0 message type
        {0x10F80000, std::nullopt},        // system
    };
    // Each word must decode to its event, or to nullopt when no voice event is expected.
    for (const Case& c : cases) QCOMPARE(MidiVoiceEvent::decode(c.word), c.event);
    QCOMPARE(MidiVoiceEvent::ump_word(9, 5, 0x3C, 0x64), std::uint32_t{0x20953C64});
  }

  void startFailuresAreReportedAndKept() {
    FakeAudio audio;
    FakeMidi backend;
    MidiInput input(backend, audio, true, {});
    backend.fail = MidiOpenError{MidiOpenError::Stage::Client, -2};
    input.start();
    // A failure at the client stage and one at the port stage give different messages, each with
    // the backend's error code.
    QCOMPARE(input.last_error(), std::optional<QString>("MIDI is unavailable (error -2)."));
    QVERIFY(!input.running());
    backend.fail = MidiOpenError{MidiOpenError::Stage::Port, -12};
    input.start();
    QCOMPARE(input.last_error(), std::optional<QString>("The MIDI input could not be opened (error -12)."));
    backend.fail.reset();
    input.start();
    QVERIFY(input.running());
    QCOMPARE(input.source_names(), (std::vector<std::string>{"Keys"}));
    // The input never clears its last error itself.
    QVERIFY(input.last_error().has_value());
    // Four starts but three opens: the two failed attempts count, and starting an input that is
    // already running does not open again.
    input.start();
    QCOMPARE(backend.opens, 3);
  }

  void theRealSequencerFailsWithoutADevice() {
    // Runs only where no sequencer device exists, so the real backend must fail at the client
    // stage.
    if (std::filesystem::exists("/dev/snd/seq")) QSKIP("this machine has a sequencer device");
    FakeAudio audio;
    AlsaMidiBackend alsa;
    MidiInput input(alsa, audio, true, {});
    input.start();
    QVERIFY(!input.running());
    QVERIFY(input.last_error().has_value());
    QVERIFY2(input.last_error()->startsWith("MIDI is unavailable (error -"), qPrintable(*input.last_error()));
    QVERIFY(input.last_error()->endsWith(")."));
  }

  void audioOffOrSwitchedOffMeansNoInput() {
    FakeAudio audio;
    audio.enabled = false;
    FakeMidi backend;
    bool stored = true;
    MidiInput input(backend, audio, true, [&](bool v) { stored = v; });
    input.start();
    // With the audio device off, start() does not even try to open.
    QCOMPARE(backend.opens, 0);
    audio.enabled = true;
    input.set_enabled(true);
    QVERIFY(input.running());
    input.set_enabled(false);
    // Switching off reports false through the callback, closes the backend once and forgets the
    // sources.
    QVERIFY(!stored);
    QVERIFY(!input.running());
    QVERIFY(input.source_names().empty());
    QCOMPARE(backend.closes, 1);
  }

  void aSetupChangeRescansTheSources() {
    FakeAudio audio;
    FakeMidi backend;
    MidiInput input(backend, audio, true, {});
    input.start();
    backend.sources = {"Keys", "Pads"};
    backend.callbacks.setup_changed();
    // The rescan's result reaches the input through the event loop, hence the wait.
    QVERIFY(wait_until([&] { return input.source_names().size() == 2; }));
  }

  void notesPlayTheFirstTrackAndEndOnNoteOff() {
    Keyboard k;
    QVERIFY(k.first_track >= 0);
    k.input.start();
    // Bursts come from the backend's thread as words; controllers are dropped.
    k.backend.callbacks.words({0x20B00740, MidiVoiceEvent::ump_word(9, 0, 60, 127)});
    QVERIFY(wait_until([&] { return k.count("on ") == 1; }));
    QCOMPARE(k.audio.engine_record.calls.back(),
             "on " + std::to_string(k.first_track) + " 60.000000 1.000000");
    k.input.handle({off(60)});
    QCOMPARE(k.count("off "), std::size_t{1});
    // A note-off for a key that is not held sends nothing.
    k.input.handle({off(61)});
    QCOMPARE(k.count("off "), std::size_t{1});
  }

  void aNoteOffBeforeTheIdEndsTheNoteWhenItArrives() {
    Keyboard k;
    k.input.start();
    // The audition waits for its load: a borrower of the window (as the
    // instrument lab's session) holds the engine, and the note-off is
    // handled before the note's id exists.
    FakeEngineHolder borrower(k.audio.lender(), &k.model);
    k.audio.lender().borrow(borrower);
    // While a borrower holds the engine, the note-on waits for the load, and the note-off arrives
    // before any note id exists.
    k.input.handle({on(64)});
    QCOMPARE(k.count("on "), std::size_t{0});
    k.input.handle({off(64)});
    QVERIFY(k.compiler->answer_load());
    // Once the load is answered, the waiting note is played and then ended at once, so "off" is
    // the last engine call.
    QCOMPARE(k.count("on "), std::size_t{1});
    QCOMPARE(k.count("off "), std::size_t{1});
    QCOMPARE(k.audio.engine_record.calls.back().substr(0, 4), std::string("off "));
  }

  void aRepeatedKeyEndsTheEarlierVoiceAndChannelsAreApart() {
    Keyboard k;
    k.input.start();
    // The same key on channels 0 and 1 makes two voices. Striking key 60 on channel 0 again ends
    // its earlier voice first: 1 off, 3 ons.
    k.input.handle({on(60)});
    k.input.handle({on(60, 100, 1)});
    QCOMPARE(k.count("on "), std::size_t{2});
    k.input.handle({on(60)});
    QCOMPARE(k.count("off "), std::size_t{1});
    QCOMPARE(k.count("on "), std::size_t{3});
    // Stopping the input ends every held note of the owner.
    k.input.stop();
    // Stop ends the two voices still held, one per channel: 1 + 2 = 3 offs.
    QCOMPARE(k.count("off "), std::size_t{3});
  }

  void notesWithoutAnOwnerOrATimelineAreDropped() {
    FakeAudio audio;
    FakeMidi backend;
    MidiInput input(backend, audio, true, {});
    input.start();
    // Dropped because nothing owns the audio. The second note is dropped too: its model owns the
    // audio but was never compiled.
    input.handle({on(60)});
    ManualScheduler clock;
    TonvelDocument doc;
    ManualExecutor executor;
    DocumentModel model(doc, {audio, clock, executor, std::make_unique<FakeCompiler>()});
    audio.lender().borrow(model.transport());
    input.handle({on(60)});
    QVERIFY(audio.engine_record.calls.empty());
  }
};

TONVEL_QT_TEST(MidiInputTest)
#include "midi_input_test.moc"
