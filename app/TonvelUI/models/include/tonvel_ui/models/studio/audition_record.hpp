#pragma once
// The note a keyboard key press sounds on a track's instrument. One record
// per press: the model answers the note's id later (after loading the
// engine, when needed), and a release that comes before the answer ends
// the note as soon as its id arrives, so no note is left sounding. Further
// presses while one is held are ignored (the note is the key first
// pressed); a fast second press gets a record of its own.

#include <QPointer>
#include <cstdint>
#include <memory>
#include <optional>

#include "tonvel_ui/models/studio/studio_edits.hpp"

namespace tonvel_ui::models {

class AuditionRecord {
 public:
  static constexpr double kVelocity = 0.8;

  explicit AuditionRecord(StudioEdits& edits) : edits_(&edits) {}
  ~AuditionRecord() { release(); }
  AuditionRecord(const AuditionRecord&) = delete;
  AuditionRecord& operator=(const AuditionRecord&) = delete;

  // A press on the key of `pitch`; nothing while a press is held.
  void press(std::int64_t track, double pitch);
  // The press ended: its note stops now, or when its id arrives.
  void release();
  // Whether a press is held.
  bool held() const { return current_ != nullptr; }
  // The id of the note the held press sounds, once answered.
  std::optional<std::uint64_t> sounding() const;

 private:
  struct Press {
    std::int64_t track = 0;
    std::optional<std::uint64_t> id;
    bool released = false;
  };

  QPointer<StudioEdits> edits_;
  std::shared_ptr<Press> current_;
};

}  // namespace tonvel_ui::models
