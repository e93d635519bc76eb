#pragma once
// Answers computed on other threads (a compiler session's worker, a decoder,
// a network reply), received on the main thread. `reply(f)` gives a function
// that any thread may call with the answer: each call hands its argument to
// `f` on the main thread, later (never inside the call), unless the inbox
// was closed or destroyed by then. The owner closes its inbox when it goes,
// so an answer that comes back after a window closed is dropped and never
// reaches the window's objects. Needs a QCoreApplication.

#include <functional>
#include <memory>
#include <utility>

namespace tonvel_ui::models {

class Inbox {
 public:
  Inbox();
  ~Inbox();
  Inbox(const Inbox&) = delete;
  Inbox& operator=(const Inbox&) = delete;

  // Drops every answer not yet handed over, and every later one. Main
  // thread.
  void close();
  bool is_open() const { return *open_; }

  template <typename T>
  std::function<void(T)> reply(std::function<void(T)> on_main) const {
    return [open = open_, on_main = std::move(on_main)](T value) {
      post(open, [on_main, value = std::move(value)]() mutable { on_main(std::move(value)); });
    };
  }
  std::function<void()> reply(std::function<void()> on_main) const;

 private:
  // Queues `task` on the main thread, run there only while `open` holds.
  // `open` is read and written on the main thread only.
  static void post(std::shared_ptr<bool> open, std::function<void()> task);

  std::shared_ptr<bool> open_;
};

}  // namespace tonvel_ui::models
