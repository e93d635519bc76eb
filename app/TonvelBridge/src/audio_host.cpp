#include "tonvel_bridge/audio_host.hpp"

#include <cmath>
#include <utility>

namespace tonvel_bridge {

AudioHost::AudioHost(std::unique_ptr<AudioOutput> output, MainQueue main_queue, double preferred_sample_rate)
    : output_(std::move(output)),
      main_queue_(std::move(main_queue)),
      engine_(std::make_shared<TonvelEngineHandle>(preferred_sample_rate, TonvelEngineHandle::kBlockFrames)),
      self_(std::make_shared<AudioHost*>(this)) {}

AudioHost::~AudioHost() {
  self_.reset();
  stop_audio();
}

AudioHost::EngineHandle AudioHost::engine() const {
  const std::lock_guard lock(lock_);
  return engine_;
}

AudioHostState AudioHost::state() const {
  const std::lock_guard lock(lock_);
  return state_;
}

void AudioHost::set_on_engine_replaced(std::function<void(EngineHandle)> callback) {
  on_engine_replaced_ = std::move(callback);
}

void AudioHost::set_on_state_change(std::function<void(AudioHostState)> callback) {
  on_state_change_ = std::move(callback);
}

void AudioHost::start() {
  stop_audio();
  std::unique_ptr<OutputGraph> graph = output_->make_graph();
  const DeviceFormat format = graph->output_format();
  if (!(format.sample_rate > 0.0) || format.channels == 0) {
    set(AudioHostFailed{kNoDevice});
    return;
  }
  const double rate = format.sample_rate;

  // An engine renders at the rate it was made with: a device at another
  // rate gets a new engine, which carries on from the old one's position.
  // It has no program yet; the owner loads it again when told.
  EngineHandle current;
  EngineHandle replaced;
  {
    const std::lock_guard lock(lock_);
    if (rate != engine_->sample_rate()) {
      auto fresh = std::make_shared<TonvelEngineHandle>(rate, TonvelEngineHandle::kBlockFrames);
      const double position = engine_->position();
      fresh->seek(std::isfinite(position) && position > 0.0 ? position : 0.0);
      engine_ = fresh;
      replaced = std::move(fresh);
    }
    current = engine_;
  }
  // From here on every outcome announces a replaced engine, failures too:
  // the owner must load its program into the engine the host now holds.
  if (!graph->supports_stereo_float(rate)) {
    post_engine_replaced(replaced);
    set(AudioHostFailed{kFormatNotSupported});
    return;
  }
  if (auto started = graph->start(rate, RenderContext{current->pointer(), current->max_block_frames()}); !started) {
    post_engine_replaced(replaced);
    set(AudioHostFailed{kCouldNotStart + started.error()});
    return;
  }

  std::string device = graph->device_name();
  if (device.empty()) device = kUnnamedDevice;
  graph->observe_configuration(
      [queue = main_queue_, host = std::weak_ptr<AudioHost*>(self_)] {
        queue([host] {
          if (auto alive = host.lock()) (*alive)->start();
        });
      });
  {
    const std::lock_guard lock(lock_);
    graph_ = std::move(graph);
    retained_ = current;
  }
  post_engine_replaced(replaced);
  set(AudioHostRunning{rate, std::move(device)});
}

void AudioHost::stop() {
  stop_audio();
  set(AudioHostStopped{});
}

void AudioHost::set(AudioHostState state) {
  {
    const std::lock_guard lock(lock_);
    state_ = state;
  }
  if (on_state_change_) {
    main_queue_([callback = on_state_change_, state = std::move(state)] { callback(state); });
  }
}

void AudioHost::stop_audio() {
  std::unique_ptr<OutputGraph> graph;
  {
    const std::lock_guard lock(lock_);
    graph = std::move(graph_);
  }
  if (graph) {
    graph->observe_configuration(nullptr);
    graph->stop();
    graph.reset();
  }
  // Only now may the engine the graph rendered with go.
  EngineHandle released;
  {
    const std::lock_guard lock(lock_);
    released = std::move(retained_);
  }
}

void AudioHost::post_engine_replaced(const EngineHandle& engine) {
  if (engine && on_engine_replaced_) {
    main_queue_([callback = on_engine_replaced_, engine] { callback(engine); });
  }
}

}  // namespace tonvel_bridge
