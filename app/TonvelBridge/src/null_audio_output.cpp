/*
 * Provides an audio output with no hardware: each graph renders into its own buffers on a
 * PacedThread at the pace the configured device would ask for, then drops the audio. The output
 * and all its graphs share one DeviceState through a shared_ptr, guarded by its mutex. A graph
 * copies the device when it is made; set_sample_rate changes the shared device and then calls
 * every registered observer so the graphs can react.
 */
#include "tonvel_bridge/null_audio_output.hpp"

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <vector>

#include "paced_thread.hpp"

namespace tonvel_bridge {

namespace null_output_detail {

// Held by shared_ptr from both the output and each graph, so it lives as long as the last of them.
struct DeviceState {
  std::mutex mutex;
  NullAudioOutput::Device device;
  // The configuration observers of the graphs, by graph.
  std::map<const void*, std::function<void()>> observers;
};

}  // namespace null_output_detail

namespace {

using null_output_detail::DeviceState;

class NullGraph final : public OutputGraph {
 public:
  // The device is copied once here, so a later set_sample_rate does not change this graph's
  // output_format; only its observer hears of it.
  explicit NullGraph(std::shared_ptr<DeviceState> state) : state_(std::move(state)) {
    const std::lock_guard lock(state_->mutex);
    device_ = state_->device;
  }

  // The observer is removed first so set_sample_rate can no longer call into a graph being
  // destroyed; then the render thread is joined.
  ~NullGraph() override {
    observe_configuration(nullptr);
    stop();
  }

  DeviceFormat output_format() const override { return {device_.sample_rate, device_.channels}; }

  bool supports_stereo_float(double sample_rate) const override {
    return device_.channels >= 2 && sample_rate > 0.0;
  }

  std::expected<void, std::string> start(double sample_rate, RenderContext context) override {
    stop();
    // A buffer_frames of zero is raised to 1 so the period and buffers are never empty.
    const std::uint32_t frames = std::max<std::uint32_t>(device_.buffer_frames, 1);
    left_.assign(frames, 0.0f);
    right_.assign(frames, 0.0f);
    const double speed = device_.speed > 0.0 ? device_.speed : 1.0;
    // For example 512 frames at 48000 Hz and speed 1 give a period of about 10.7 ms; speed 2
    // halves it. A speed of zero or less counts as 1.
    const std::chrono::duration<double> period(static_cast<double>(frames) / (sample_rate * speed));
    // One buffer per period, rendered at once; the audio is dropped.
    return thread_.start(period, [this, context, frames] {
      float* channels[2] = {left_.data(), right_.data()};
      // Both buffers are our own; the audio is dropped either way.
      (void)render_block(context, channels, 2, frames);
      return true;
    });
  }

  void stop() override { thread_.stop(); }

  // An empty function unregisters this graph; a non-empty one replaces any earlier observer, since
  // there is one entry per graph address.
  void observe_configuration(std::function<void()> changed) override {
    const std::lock_guard lock(state_->mutex);
    if (changed) {
      state_->observers[this] = std::move(changed);
    } else {
      state_->observers.erase(this);
    }
  }

  std::string device_name() const override { return device_.name; }

 private:
  std::shared_ptr<DeviceState> state_;
  NullAudioOutput::Device device_;
  std::vector<float> left_;
  std::vector<float> right_;
  // Last: stopped before the buffers it renders into go.
  PacedThread thread_;
};

}  // namespace

NullAudioOutput::NullAudioOutput() : NullAudioOutput(Device{}) {}

NullAudioOutput::NullAudioOutput(Device device) : device_(std::make_shared<DeviceState>()) {
  device_->device = std::move(device);
}

NullAudioOutput::~NullAudioOutput() = default;

std::unique_ptr<OutputGraph> NullAudioOutput::make_graph() { return std::make_unique<NullGraph>(device_); }

// Observers are copied under the lock and called after it is released, so an observer may call
// observe_configuration or make_graph without deadlocking on the same mutex.
void NullAudioOutput::set_sample_rate(double sample_rate) {
  std::vector<std::function<void()>> observers;
  {
    const std::lock_guard lock(device_->mutex);
    device_->device.sample_rate = sample_rate;
    for (const auto& [graph, changed] : device_->observers) observers.push_back(changed);
  }
  for (const auto& changed : observers) changed();
}

}  // namespace tonvel_bridge
