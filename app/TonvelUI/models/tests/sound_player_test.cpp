#include <QTest>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_project/testing/package_layout.hpp"
#include "tonvel_bridge/audio_backend.hpp"
#include "tonvel_bridge/lab.hpp"
#include "tonvel_testing/alloc_counter.hpp"
#include "tonvel_ui/models/sound_player.hpp"

using namespace tonvel_ui::models;
using namespace tonvel_bridge;

namespace {

// A device that never runs on its own: the test pulls blocks from the
// renderer, as the device thread would. It refuses streams, or their start,
// with the reasons the test sets.
class FakeSoundOutput final : public SoundOutput {
 public:
  struct State {
    SoundRenderer* renderer = nullptr;
    double rate = 0;
    int starts = 0;
    int stops = 0;
    bool running = false;
    std::optional<std::string> start_refusal;
  };

  std::expected<std::unique_ptr<SoundStream>, std::string> open(double sample_rate, SoundRenderer& renderer) override {
    if (refusal) return std::unexpected(*refusal);
    state.renderer = &renderer;
    state.rate = sample_rate;
    return std::make_unique<Stream>(state);
  }

  State state;
  std::optional<std::string> refusal;

 private:
  class Stream final : public SoundStream {
   public:
    explicit Stream(State& state) : state_(state) {}
    std::expected<void, std::string> start() override {
      if (state_.start_refusal) return std::unexpected(*state_.start_refusal);
      ++state_.starts;
      state_.running = true;
      return {};
    }
    void stop() override {
      ++state_.stops;
      state_.running = false;
    }

   private:
    State& state_;
  };
};

SoundBuffer ramp(std::size_t frames, double rate, bool stereo) {
  SoundBuffer b;
  b.sample_rate = rate;
  for (std::size_t i = 0; i < frames; ++i) {
    b.left.push_back(static_cast<float>(i + 1));
    if (stereo) b.right.push_back(-static_cast<float>(i + 1));
  }
  return b;
}

struct Block {
  std::array<float, 4> left{};
  std::array<float, 4> right{};
  bool more = false;
};

Block pull(SoundRenderer& renderer) {
  Block b;
  b.left.fill(99);
  b.right.fill(99);
  b.more = renderer.render(b.left.data(), b.right.data(), b.left.size());
  return b;
}

}  // namespace

class SoundPlayerTest : public QObject {
  Q_OBJECT

 private slots:
  // Without a sound device the output is the null one, as the engine's: a
  // player starts there at the level asked for and runs to its end by
  // itself, silently. A player that cannot play says why: no rate, an
  // output that refuses the stream, a stream that does not start.
  void theNullOutputPlaysAndARefusalSaysWhy() {
    const ChosenAudioOutput chosen = make_audio_output(AudioBackend::null);
    auto player = SoundPlayer::start(*chosen.sound, ramp(600, 48000, true), -6);
    QVERIFY(player);
    QVERIFY(std::abs((*player)->volume() - 0.501187f) < 1e-5f);
    QVERIFY(QTest::qWaitFor([&] { return !(*player)->is_playing(); }));
    QCOMPARE((*player)->current_time(), (*player)->duration());

    FakeSoundOutput fake;
    QCOMPARE(SoundPlayer::start(fake, ramp(4, 0, true), 0).error(), std::string("The sound has no sample rate."));
    QVERIFY(fake.state.renderer == nullptr);
    fake.refusal = "The device is in use by another program.";
    QCOMPARE(SoundPlayer::start(fake, ramp(4, 100, true), 0).error(), *fake.refusal);
    fake.refusal.reset();
    fake.state.start_refusal = "The stream could not start.";
    QCOMPARE(SoundPlayer::start(fake, ramp(4, 100, true), 0).error(), *fake.state.start_refusal);
    QCOMPARE(fake.state.starts, 0);
  }

  // Blocks play the buffer at the volume, the position advances, and at the
  // end the rest of the block is silent and the player stops by itself.
  void playsThroughToTheEnd() {
    FakeSoundOutput output;
    auto player = SoundPlayer::create(output, ramp(6, 100, true));
    QVERIFY(player);
    QCOMPARE(output.state.rate, 100.0);
    QCOMPARE((*player)->duration(), 0.06);
    SoundRenderer& device = *output.state.renderer;
    // Not started: silence.
    Block idle = pull(device);
    QCOMPARE(idle.left, (std::array<float, 4>{0, 0, 0, 0}));
    (*player)->set_volume(0.5f);
    QVERIFY((*player)->play());
    QVERIFY((*player)->is_playing());
    QCOMPARE(output.state.starts, 1);
    const Block first = pull(device);
    QVERIFY(first.more);
    QCOMPARE(first.left, (std::array<float, 4>{0.5f, 1, 1.5f, 2}));
    QCOMPARE(first.right, (std::array<float, 4>{-0.5f, -1, -1.5f, -2}));
    QCOMPARE((*player)->current_time(), 0.04);
    const Block last = pull(device);
    QVERIFY(!last.more);
    QCOMPARE(last.left, (std::array<float, 4>{2.5f, 3, 0, 0}));
    QVERIFY(!(*player)->is_playing());
    QCOMPARE((*player)->current_time(), 0.06);
    // Played again after the end: from the start.
    QVERIFY((*player)->play());
    QCOMPARE((*player)->current_time(), 0.0);
    QCOMPARE(pull(device).left[0], 0.5f);
  }

  void stopKeepsThePlace() {
    FakeSoundOutput output;
    auto player = SoundPlayer::create(output, ramp(10, 100, false));
    QVERIFY(player);
    SoundRenderer& device = *output.state.renderer;
    QVERIFY((*player)->play());
    pull(device);
    (*player)->stop();
    QVERIFY(!(*player)->is_playing());
    QVERIFY(!output.state.running);
    QCOMPARE((*player)->current_time(), 0.04);
    QVERIFY((*player)->play());
    // Mono plays on both sides, from where it stopped.
    const Block next = pull(device);
    QCOMPARE(next.left, (std::array<float, 4>{5, 6, 7, 8}));
    QCOMPARE(next.right, next.left);
  }

  // The device thread's side allocates and frees nothing, however the
  // blocks fall.
  void theDeviceCallbackNeverAllocates() {
    FakeSoundOutput output;
    auto player = SoundPlayer::create(output, ramp(4096, 48000, true));
    QVERIFY(player);
    QVERIFY((*player)->play());
    SoundRenderer& device = *output.state.renderer;
    std::vector<float> left(1000), right(1000);
    const tonvel_testing::AllocationScope heap;
    while (device.render(left.data(), right.data(), left.size())) {
    }
    device.render(left.data(), right.data(), left.size());
    QCOMPARE(heap.allocations(), std::uint64_t{0});
    QCOMPARE(heap.frees(), std::uint64_t{0});
  }

  // The samples of a decoded file: its first two channels, or one.
  void bufferOfADecodedFile() {
    tonvel_project::testing::TempDir dir;
    const std::vector<float> left{0.25f, -0.5f, 0.75f};
    const std::string path = (dir / "mono.wav").string();
    QVERIFY(tonvel_bridge::TonvelLab::write_audio(path, left, std::nullopt, 22050, 32, true, false, false));
    auto decoded = tonvel_bridge::DecodedAudio::open(path);
    QVERIFY(decoded);
    const SoundBuffer buffer = SoundBuffer::of(**decoded);
    QCOMPARE(buffer.sample_rate, 22050.0);
    QCOMPARE(buffer.left, left);
    QVERIFY(buffer.right.empty());
  }
};

TONVEL_QT_TEST(SoundPlayerTest)
#include "sound_player_test.moc"
