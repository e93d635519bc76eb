#pragma once
// Support for the tests of the live engine and the audio host: a small
// composition compiled on a real session, a main queue the test runs by
// hand, and a bounded wait for a device thread to make progress.

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "tonvel_bridge/audio_host.hpp"
#include "tonvel_bridge/compiler_session.hpp"
#include "tonvel_bridge/engine_handle.hpp"

namespace tonvel_bridge::testing {

// Two instrument tracks (one sending to a bus) playing for a few seconds.
inline const std::string kSong =
    "composition \"live\" {\n"
    "    tempo 120bpm\n"
    "    bus room {\n        effects { reverb }\n    }\n"
    "    instrument lead: SynthLead {\n        send room -9dB\n"
    "        play C4 duration 1/2\n        play E4 duration 1/2\n        play G4 duration 1/2\n"
    "        play C5 duration 1/2\n        play G4 duration 1/2\n        play E4 duration 1/2\n    }\n"
    "    instrument bass: FingerBass {\n        play C2 duration 3/2\n    }\n"
    "}\n";

// A session whose last compile of `source` succeeded.
inline std::unique_ptr<CompilerSession> compiled(const std::string& source = kSong) {
  auto session = std::make_unique<CompilerSession>();
  auto result = session->compile("main.tonvel", source).get();
  EXPECT_TRUE(result && result->ok) << (result ? "" : result.error().description());
  return session;
}

// The application's main thread as the test drives it: tasks wait until
// the test runs them.
class ManualQueue {
 public:
  std::function<void(std::function<void()>)> poster() {
    return [this](std::function<void()> task) {
      const std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    };
  }

  // Runs the tasks posted so far and those they post; returns how many ran.
  int run() {
    int ran = 0;
    for (;;) {
      std::function<void()> task;
      {
        const std::lock_guard lock(mutex_);
        if (tasks_.empty()) return ran;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
      ++ran;
    }
  }

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
};

inline AudioHostState running(double sample_rate, const char* device) {
  return AudioHostRunning{sample_rate, device};
}

// Waits (at most ten seconds) until `done` holds; a device thread renders
// meanwhile.
inline bool eventually(const std::function<bool()>& done) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace tonvel_bridge::testing
