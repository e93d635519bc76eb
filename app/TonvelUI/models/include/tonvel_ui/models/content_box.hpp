#pragma once
// The content of one document, shared between the window's model (which
// replaces it after every change, on the main thread) and the save (which
// may run on another thread). The lock is held only to copy the content in
// or out and to test and stamp the backup time; nothing else is called
// while it is held.

#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "tonvel_project/instant.hpp"
#include "tonvel_ui/models/shared_bundle.hpp"

namespace tonvel_ui::models {

class ContentBox {
 public:
  explicit ContentBox(DocumentContent content) : content_(std::move(content)) {}

  DocumentContent content() const {
    std::lock_guard lock(mutex_);
    return content_;
  }
  void set_content(DocumentContent content) {
    std::lock_guard lock(mutex_);
    content_ = std::move(content);
  }

  // True, stamping `now`, when no backup was made yet or at least
  // `interval_seconds` passed since the last one.
  bool should_back_up(tonvel_project::Instant now, double interval_seconds);

  // Source and instrument paths written by a save of this document. A later
  // save may delete such a file once it is no longer a key, as it may for
  // paths read when the package was opened.
  std::set<std::string> written_keys() const {
    std::lock_guard lock(mutex_);
    return written_keys_;
  }
  void add_written_keys(const std::set<std::string>& keys) {
    std::lock_guard lock(mutex_);
    written_keys_.insert(keys.begin(), keys.end());
  }

 private:
  mutable std::mutex mutex_;
  DocumentContent content_;
  // None until the first backup; "never" needs no arithmetic on a distant
  // past that would overflow.
  std::optional<tonvel_project::Instant> last_backup_;
  std::set<std::string> written_keys_;
};

}  // namespace tonvel_ui::models
