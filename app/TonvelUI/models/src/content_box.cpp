/*
 * Under a mutex, decides whether enough time has passed since the last backup, and records the new
 * time when it has.
 */
#include "tonvel_ui/models/content_box.hpp"

#include <chrono>

namespace tonvel_ui::models {

bool ContentBox::should_back_up(tonvel_project::Instant now, double interval_seconds) {
  std::lock_guard lock(mutex_);
  // The first call always answers yes. Later, a call 30 s after the last yes with a 60 s interval
  // answers no and keeps the old time.
  if (last_backup_) {
    const double elapsed = std::chrono::duration<double>(now - *last_backup_).count();
    if (elapsed < interval_seconds) return false;
  }
  last_backup_ = now;
  return true;
}

}  // namespace tonvel_ui::models
