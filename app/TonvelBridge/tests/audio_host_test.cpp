// The audio host's state machine over a scripted output layer; the engines
// are the library's own.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "live_engine.hpp"
#include "tonvel_testing/alloc_counter.hpp"
#include "tonvel_bridge/audio_host.hpp"

namespace tonvel_bridge {
namespace {

using testing::ManualQueue;

// What the scripted device does, and what the graphs made of it did.
struct FakeDevice {
  DeviceFormat format{48000.0, 2};
  bool supports_stereo_float = true;
  std::optional<std::string> start_error;
  std::string name = "Studio Monitors";

  int graphs_made = 0;
  int graphs_alive = 0;
  int streams_running = 0;
  int observers = 0;
  std::function<void()> observer;
};

class FakeGraph final : public OutputGraph {
 public:
  explicit FakeGraph(FakeDevice& device) : device_(device), format_(device.format) {
    ++device_.graphs_made;
    ++device_.graphs_alive;
  }
  ~FakeGraph() override {
    stop();
    observe_configuration(nullptr);
    --device_.graphs_alive;
  }

  DeviceFormat output_format() const override { return format_; }
  bool supports_stereo_float(double) const override { return device_.supports_stereo_float; }

  std::expected<void, std::string> start(double, RenderContext context) override {
    if (device_.start_error) return std::unexpected(*device_.start_error);
    context_ = context;
    running_ = true;
    ++device_.streams_running;
    return {};
  }

  void stop() override {
    if (!running_) return;
    // A last buffer as the stream winds down: the engine must still be
    // there (the sanitizer catches one that was freed too early).
    std::vector<float> left(64), right(64);
    float* channels[2] = {left.data(), right.data()};
    // Only that the engine is still there is under test, not the buffer.
    (void)render_block(context_, channels, 2, 64);
    running_ = false;
    --device_.streams_running;
  }

  void observe_configuration(std::function<void()> changed) override {
    if (!changed && !observing_) return;
    if (!observing_) ++device_.observers;
    if (!changed) --device_.observers;
    observing_ = static_cast<bool>(changed);
    device_.observer = std::move(changed);
  }

  std::string device_name() const override { return device_.name; }

 private:
  FakeDevice& device_;
  DeviceFormat format_;
  RenderContext context_;
  bool running_ = false;
  bool observing_ = false;
};

class FakeOutput final : public AudioOutput {
 public:
  explicit FakeOutput(FakeDevice& device) : device_(device) {}
  std::unique_ptr<OutputGraph> make_graph() override { return std::make_unique<FakeGraph>(device_); }

 private:
  FakeDevice& device_;
};

// A host on the scripted device that records its notices in order.
struct Rig {
  FakeDevice device;
  ManualQueue queue;
  std::unique_ptr<AudioHost> host;
  std::vector<AudioHostState> states;
  std::vector<AudioHost::EngineHandle> replacements;
  // "engine" and "state" in the order the notices ran.
  std::vector<std::string> order;

  Rig() {
    host = std::make_unique<AudioHost>(std::make_unique<FakeOutput>(device), queue.poster());
    host->set_on_state_change([this](AudioHostState s) {
      states.push_back(std::move(s));
      order.push_back("state");
    });
    host->set_on_engine_replaced([this](AudioHost::EngineHandle e) {
      replacements.push_back(std::move(e));
      order.push_back("engine");
    });
  }
};

TEST(AudioHost, StartsNothingAtConstruction) {
  Rig rig;
  EXPECT_EQ(rig.host->state(), AudioHostState{AudioHostStopped{}});
  EXPECT_EQ(rig.host->engine()->sample_rate(), 48000.0);
  EXPECT_EQ(rig.host->engine()->max_block_frames(), 4096u);
  EXPECT_EQ(rig.device.graphs_made, 0);
  EXPECT_EQ(rig.queue.run(), 0);
}

TEST(AudioHost, NoDeviceFails) {
  const DeviceFormat formats[] = {{0.0, 2}, {48000.0, 0}, {-44100.0, 2}, {NAN, 2}};
  for (const DeviceFormat& format : formats) {
    Rig rig;
    rig.device.format = format;
    const auto engine = rig.host->engine();
    rig.host->start();
    const AudioHostState failed = AudioHostFailed{"No audio output device is available."};
    EXPECT_EQ(rig.host->state(), failed);
    // Notices are posted, never delivered during the call.
    EXPECT_TRUE(rig.states.empty());
    rig.queue.run();
    EXPECT_EQ(rig.states, std::vector<AudioHostState>{failed});
    EXPECT_TRUE(rig.replacements.empty());
    EXPECT_EQ(rig.host->engine(), engine);
    EXPECT_EQ(rig.device.graphs_alive, 0);
    EXPECT_EQ(rig.device.observers, 0);
  }
}

TEST(AudioHost, ADeviceAtTheEnginesRateKeepsTheEngine) {
  Rig rig;
  const auto engine = rig.host->engine();
  rig.host->start();
  rig.queue.run();
  EXPECT_EQ(rig.host->engine(), engine);
  EXPECT_TRUE(rig.replacements.empty());
  EXPECT_EQ(rig.states, (std::vector<AudioHostState>{testing::running(48000.0, "Studio Monitors")}));
  EXPECT_EQ(rig.device.streams_running, 1);
  EXPECT_EQ(rig.device.observers, 1);
}

TEST(AudioHost, ADeviceAtAnotherRateGetsANewEngineAtThePosition) {
  auto session = testing::compiled();
  Rig rig;
  const auto old_engine = rig.host->engine();
  ASSERT_TRUE(session->load(old_engine).get());
  old_engine->seek(1.5);
  old_engine->render_offline(16);

  rig.device.format = {44100.0, 2};
  rig.host->start();
  const auto engine = rig.host->engine();
  ASSERT_NE(engine, old_engine);
  EXPECT_EQ(engine->sample_rate(), 44100.0);
  EXPECT_EQ(engine->max_block_frames(), 4096u);
  rig.queue.run();
  EXPECT_EQ(rig.order, (std::vector<std::string>{"engine", "state"}));
  EXPECT_EQ(rig.replacements, std::vector<AudioHost::EngineHandle>{engine});
  EXPECT_EQ(rig.states, (std::vector<AudioHostState>{testing::running(44100.0, "Studio Monitors")}));
  // The seek is a command like any other: it lands at the next render.
  engine->render_offline(16);
  EXPECT_NEAR(engine->position(), 1.5, 0.001);

  // Started again on the same device: nothing to replace.
  rig.host->start();
  rig.queue.run();
  EXPECT_EQ(rig.host->engine(), engine);
  EXPECT_EQ(rig.replacements.size(), 1u);
}

TEST(AudioHost, AReplacedEngineIsAnnouncedWhenTheStartFailsAfterwards) {
  struct Case {
    bool supports_stereo_float;
    std::optional<std::string> start_error;
    const char* message;
  };
  const Case cases[] = {
      {false, std::nullopt, "The output format is not supported."},
      {true, "Device unavailable", "The audio output could not start: Device unavailable"},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.device.format = {96000.0, 2};
    rig.device.supports_stereo_float = c.supports_stereo_float;
    rig.device.start_error = c.start_error;
    rig.host->start();
    rig.queue.run();
    // The engine now matches the device, and its owner hears of it so the
    // program can be loaded into it before the next attempt.
    const auto engine = rig.host->engine();
    EXPECT_EQ(engine->sample_rate(), 96000.0);
    EXPECT_EQ(rig.replacements, std::vector<AudioHost::EngineHandle>{engine});
    EXPECT_EQ(rig.states, std::vector<AudioHostState>{AudioHostFailed{c.message}});
    EXPECT_EQ(rig.device.graphs_alive, 0);
    EXPECT_EQ(rig.device.observers, 0);

    // The device recovers: no second replacement.
    rig.device.supports_stereo_float = true;
    rig.device.start_error.reset();
    rig.host->start();
    rig.queue.run();
    EXPECT_EQ(rig.host->engine(), engine);
    EXPECT_EQ(rig.replacements.size(), 1u);
    EXPECT_EQ(rig.states.back(), testing::running(96000.0, "Studio Monitors"));
  }
}

TEST(AudioHost, AnUnnamedDeviceIsCalledOutput) {
  Rig rig;
  rig.device.name.clear();
  rig.host->start();
  EXPECT_EQ(rig.host->state(), testing::running(48000.0, "Output"));
}

TEST(AudioHost, StartingTwiceLeavesOneGraphAndOneObserver) {
  Rig rig;
  rig.host->start();
  rig.host->start();
  EXPECT_EQ(rig.device.graphs_made, 2);
  EXPECT_EQ(rig.device.graphs_alive, 1);
  EXPECT_EQ(rig.device.streams_running, 1);
  EXPECT_EQ(rig.device.observers, 1);
  rig.queue.run();
  // Every change is announced, equal ones too.
  EXPECT_EQ(rig.states.size(), 2u);
}

TEST(AudioHost, StopThenStart) {
  Rig rig;
  rig.host->stop();
  rig.host->start();
  rig.queue.run();
  EXPECT_EQ(rig.states,
            (std::vector<AudioHostState>{AudioHostStopped{}, testing::running(48000.0, "Studio Monitors")}));
  rig.host->stop();
  EXPECT_EQ(rig.device.graphs_alive, 0);
  EXPECT_EQ(rig.device.observers, 0);
  EXPECT_EQ(rig.host->state(), AudioHostState{AudioHostStopped{}});
}

TEST(AudioHost, AConfigurationChangeRestartsAtTheNewRate) {
  Rig rig;
  rig.host->start();
  rig.queue.run();
  const auto first = rig.host->engine();
  rig.device.format = {44100.0, 2};
  rig.device.observer();
  // The restart runs on the main thread.
  EXPECT_EQ(rig.host->engine(), first);
  rig.queue.run();
  EXPECT_EQ(rig.host->engine()->sample_rate(), 44100.0);
  EXPECT_EQ(rig.replacements.size(), 1u);
  EXPECT_EQ(rig.states.back(), testing::running(44100.0, "Studio Monitors"));
  EXPECT_EQ(rig.device.graphs_alive, 1);

  // A change noticed as the host goes away is dropped.
  const std::function<void()> late = rig.device.observer;
  rig.host.reset();
  EXPECT_EQ(rig.device.graphs_alive, 0);
  late();
  rig.queue.run();
  EXPECT_EQ(rig.device.graphs_made, 2);
}

TEST(RenderBlock, ChunksSilencesAndAllocatesNothing) {
  auto session = testing::compiled();
  auto engine = std::make_shared<TonvelEngineHandle>(48000.0, TonvelEngineHandle::kBlockFrames);
  ASSERT_TRUE(session->load(engine).get());
  engine->play();
  const RenderContext context{engine->pointer(), engine->max_block_frames()};
  std::vector<float> left(5000), right(5000);
  float* stereo[2] = {left.data(), right.data()};
  // The first call takes the program; later ones are the steady state.
  ASSERT_TRUE(render_block(context, stereo, 2, 5000));
  engine->reset_statistics();
  {
    tonvel_testing::AllocationScope heap;
    ASSERT_TRUE(render_block(context, stereo, 2, 5000));
    EXPECT_EQ(heap.allocations(), 0u);
    EXPECT_EQ(heap.frees(), 0u);
  }
  // 4096 + 904 frames.
  EXPECT_EQ(engine->statistics().callbacks, 2u);

  float* missing[2] = {left.data(), nullptr};
  EXPECT_FALSE(render_block(context, stereo, 1, 5000));
  EXPECT_FALSE(render_block(context, missing, 2, 5000));
  EXPECT_FALSE(render_block(context, nullptr, 2, 5000));
  EXPECT_EQ(engine->statistics().callbacks, 2u);
}

}  // namespace
}  // namespace tonvel_bridge
