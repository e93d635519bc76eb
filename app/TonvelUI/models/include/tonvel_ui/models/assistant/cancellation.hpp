#pragma once
// The cancel flag shared by a caller (the agent's loop, one composition) and
// the requests it starts. Cancelling sets the flag for good and runs the
// handlers the requests in flight registered, which abort their exchanges.
// The flag may be read from any thread; cancel() and the handlers belong to
// the main thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>

namespace tonvel_ui::models {

class Cancellation {
 public:
  using HandlerId = std::uint64_t;

  // Sets the flag; the first call runs every registered handler once, in
  // the order they were registered, and drops them.
  void cancel();
  bool is_cancelled() const { return cancelled_.load(std::memory_order_acquire); }

  // Registers `handler` to run at cancel(). After the flag is set it is
  // never run: check is_cancelled() first.
  HandlerId on_cancel(std::function<void()> handler);
  // Drops a handler that has not run (a finished request).
  void forget(HandlerId id) { handlers_.erase(id); }

 private:
  std::atomic<bool> cancelled_{false};
  std::map<HandlerId, std::function<void()>> handlers_;
  HandlerId next_id_ = 0;
};

}  // namespace tonvel_ui::models
