#include "tonvel_bridge/null_audio_output.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace tonvel_bridge {

namespace null_output_detail {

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
  explicit NullGraph(std::shared_ptr<DeviceState> state) : state_(std::move(state)) {
    const std::lock_guard lock(state_->mutex);
    device_ = state_->device;
  }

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
    const std::uint32_t frames = std::max<std::uint32_t>(device_.buffer_frames, 1);
    left_.assign(frames, 0.0f);
    right_.assign(frames, 0.0f);
    const double speed = device_.speed > 0.0 ? device_.speed : 1.0;
    const std::chrono::duration<double> period(static_cast<double>(frames) / (sample_rate * speed));
    stopping_ = false;
    try {
      thread_ = std::thread([this, context, frames, period] { run(context, frames, period); });
    } catch (const std::system_error& e) {
      return std::unexpected(std::string(e.what()));
    }
    return {};
  }

  void stop() override {
    if (!thread_.joinable()) return;
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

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
  // The device's thread: one buffer per period, rendered at once, then a
  // wait for the next period (or for stop). After a stall it carries on
  // from now instead of rushing to catch up.
  void run(RenderContext context, std::uint32_t frames, std::chrono::duration<double> period) {
    float* channels[2] = {left_.data(), right_.data()};
    const auto step = std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
    auto due = std::chrono::steady_clock::now();
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      lock.unlock();
      render_block(context, channels, 2, frames);
      lock.lock();
      due = std::max(due + step, std::chrono::steady_clock::now());
      wake_.wait_until(lock, due, [this] { return stopping_; });
    }
  }

  std::shared_ptr<DeviceState> state_;
  NullAudioOutput::Device device_;
  std::vector<float> left_;
  std::vector<float> right_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace

NullAudioOutput::NullAudioOutput() : NullAudioOutput(Device{}) {}

NullAudioOutput::NullAudioOutput(Device device) : device_(std::make_shared<DeviceState>()) {
  device_->device = std::move(device);
}

NullAudioOutput::~NullAudioOutput() = default;

std::unique_ptr<OutputGraph> NullAudioOutput::make_graph() { return std::make_unique<NullGraph>(device_); }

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
