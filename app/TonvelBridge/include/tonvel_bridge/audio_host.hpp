#pragma once
// Connects one engine of the library to the default output device. The host
// owns the output graph, the engine the device plays and a state that says
// whether output is running, failed or stopped. The device's render thread
// pulls audio straight from the engine; everything else reaches the same
// engine through `engine()`, which owners ask for each time rather than
// keeping a copy: an engine renders at the one rate it was made with, so a
// start on a device at another rate replaces it.
//
// Threads: start, stop and the destructor run on the main thread; `engine`
// and `state` may be read from any. The two notices are posted to the main
// thread through the MainQueue, always asynchronously. A start never fails
// with an error value: its outcome is the state.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <variant>

#include "tonvel_bridge/audio_output.hpp"
#include "tonvel_bridge/engine_handle.hpp"

namespace tonvel_bridge {

struct AudioHostStopped {
  bool operator==(const AudioHostStopped&) const = default;
};

// Output plays at `sample_rate` Hz on the device named `device`.
struct AudioHostRunning {
  double sample_rate = 0.0;
  std::string device;
  bool operator==(const AudioHostRunning&) const = default;
};

// The last start failed; `message` is a full sentence for the user.
struct AudioHostFailed {
  std::string message;
  bool operator==(const AudioHostFailed&) const = default;
};

using AudioHostState = std::variant<AudioHostStopped, AudioHostRunning, AudioHostFailed>;

class AudioHost final {
 public:
  static constexpr double kPreferredSampleRate = 48000.0;
  // Texts of the failed states.
  static constexpr const char* kNoDevice = "No audio output device is available.";
  static constexpr const char* kFormatNotSupported = "The output format is not supported.";
  static constexpr const char* kCouldNotStart = "The audio output could not start: ";
  // The device's name when it cannot be read.
  static constexpr const char* kUnnamedDevice = "Output";

  using EngineHandle = std::shared_ptr<TonvelEngineHandle>;
  // Runs a task on the main thread later, never before returning.
  using MainQueue = std::function<void(std::function<void()>)>;

  // Makes the first engine at `preferred_sample_rate`; nothing is started.
  AudioHost(std::unique_ptr<AudioOutput> output, MainQueue main_queue,
            double preferred_sample_rate = kPreferredSampleRate);
  // Stops the output before the engine it plays can be released.
  ~AudioHost();
  AudioHost(const AudioHost&) = delete;
  AudioHost& operator=(const AudioHost&) = delete;

  // The engine the application uses and the device plays; never null.
  EngineHandle engine() const;
  AudioHostState state() const;

  // Set by the owner before the first start. Called on the main thread with
  // the new engine after a start replaced it (its program must be loaded
  // again), and with the new state after every state change.
  void set_on_engine_replaced(std::function<void(EngineHandle)> callback);
  void set_on_state_change(std::function<void(AudioHostState)> callback);

  // (Re)builds the output graph at the device's rate and starts it.
  void start();
  // Tears the graph down; the state becomes stopped.
  void stop();

 private:
  void set(AudioHostState state);
  // Tears the graph down without touching the state.
  void stop_audio();
  void post_engine_replaced(const EngineHandle& engine);

  mutable std::mutex lock_;
  // Declared before the graph: the graph may use the backend to its end.
  std::unique_ptr<AudioOutput> output_;
  MainQueue main_queue_;
  std::unique_ptr<OutputGraph> graph_;  // guarded by lock_
  EngineHandle engine_;                 // guarded by lock_
  AudioHostState state_;                // guarded by lock_
  // The engine whose pointer the running graph renders with: kept alive
  // until that graph has stopped.
  EngineHandle retained_;  // guarded by lock_
  std::function<void(EngineHandle)> on_engine_replaced_;
  std::function<void(AudioHostState)> on_state_change_;
  // Configuration-change tasks hold this weakly, so that a task posted
  // before the host went away does nothing.
  std::shared_ptr<AudioHost*> self_;
};

}  // namespace tonvel_bridge
