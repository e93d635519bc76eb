#pragma once
// The notes a track has played, as the play statement records them, before
// the composition's end turns them into program notes. A composition may
// place a million notes, so the record is kept small (what few notes carry,
// a swing delay or a bend, lives in side tables of the track) and the notes
// are appended into fixed-size chunks instead of one doubling vector:
// growing never moves a note, and no huge half-empty buffer is left behind.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "tonvel_ir/diag/span.hpp"
#include "tonvel_ir/music/note.hpp"
#include "tonvel_ir/time/rational.hpp"

namespace tonvel_semantics::exec {

struct PendingNote {
  tonvel_ir::time::Rational position;
  // Notated duration after the tuplet scale.
  tonvel_ir::time::Rational duration;
  double pitch = 60.0;
  tonvel_ir::diag::Span span;
  float velocity = 0.8f;
  uint32_t voice = 0;
  // Indexes into the track's swing delays and bend curves; 0 is no delay
  // and no bend.
  uint32_t swing = 0;
  uint32_t bend = 0;
  tonvel_ir::music::Articulation articulation = tonvel_ir::music::Articulation::Normal;
};

// A note's index is its creation order. Emptied, the store keeps its chunks
// for the next track.
class PendingNotes {
 public:
  PendingNotes() = default;
  PendingNotes(PendingNotes&& other) noexcept
      : chunks_(std::move(other.chunks_)), size_(std::exchange(other.size_, 0)) {}
  PendingNotes& operator=(PendingNotes&& other) noexcept {
    chunks_ = std::move(other.chunks_);
    size_ = std::exchange(other.size_, 0);
    return *this;
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  PendingNote& operator[](size_t i) { return chunks_[i / kChunkNotes][i % kChunkNotes]; }
  const PendingNote& operator[](size_t i) const { return chunks_[i / kChunkNotes][i % kChunkNotes]; }

  void push_back(const PendingNote& note) {
    const size_t chunk = size_ / kChunkNotes;
    if (chunk == chunks_.size()) {
      chunks_.emplace_back();
      // The first chunk grows as a vector does, so a short track takes no
      // more than its notes; the later ones are taken whole.
      if (chunk > 0) chunks_.back().reserve(kChunkNotes);
    }
    chunks_[chunk].push_back(note);
    ++size_;
  }

  // Forgets the notes, keeping the memory.
  void clear() {
    for (std::vector<PendingNote>& c : chunks_) c.clear();
    size_ = 0;
  }

  // Gives the memory back.
  void release() {
    std::vector<std::vector<PendingNote>>().swap(chunks_);
    size_ = 0;
  }

 private:
  // 4096 notes of 72 bytes: about 300 KB a chunk, so a million notes make
  // some 250 allocations and a partly filled last chunk wastes little.
  static constexpr size_t kChunkNotes = 4096;

  std::vector<std::vector<PendingNote>> chunks_;
  size_t size_ = 0;
};

}  // namespace tonvel_semantics::exec
