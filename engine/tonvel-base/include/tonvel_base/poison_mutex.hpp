#pragma once
// A mutex that remembers when a fault unwound through a holder ("broken").
// Data behind a broken lock may be half-changed, so each user applies its
// own rule (skip the step, answer empty) instead of trusting it.

#include <exception>
#include <mutex>

namespace tonvel_base {

class PoisonMutex {
 public:
  class Lock {
   public:
    explicit Lock(PoisonMutex& m) : mutex_(m), lock_(m.mutex_), exceptions_(std::uncaught_exceptions()) {}
    ~Lock() {
      if (std::uncaught_exceptions() > exceptions_) mutex_.broken_ = true;
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    // True when an earlier holder was unwound by a fault.
    bool broken() const { return mutex_.broken_; }

   private:
    PoisonMutex& mutex_;
    std::lock_guard<std::mutex> lock_;
    int exceptions_;
  };

  Lock lock() { return Lock(*this); }

 private:
  std::mutex mutex_;
  // Read and written only while mutex_ is held.
  bool broken_ = false;
};

}  // namespace tonvel_base
