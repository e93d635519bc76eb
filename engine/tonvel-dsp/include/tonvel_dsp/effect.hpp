#pragma once
// The interface of every audio effect: a stereo processor working in place.
//
// Life cycle: created by name (parameters at their descriptor defaults) →
// prepare(rate, max block) → reset → any number of process calls interleaved
// with set_param / set_choice / reset. prepare may allocate; everything else
// runs on the audio thread and never allocates, locks, blocks or throws.
// Effects write only their processed (wet) signal; the mixer blends it with
// the dry signal.

#include <cstdint>
#include <memory>
#include <span>

namespace tonvel_dsp::effect {

class Effect {
 public:
  virtual ~Effect() = default;

  // Called before the first process and whenever the rate or block size
  // changes. Parameter values set earlier are kept.
  virtual void prepare(float sample_rate, uint32_t max_block) = 0;
  // Clears all signal state without changing parameters.
  virtual void reset() = 0;
  // Stores a numeric parameter by its index in the descriptor's parameter
  // list; indices that are not numeric parameters are ignored.
  virtual void set_param(uint32_t index, float value) = 0;
  // Selects the choice-th alternative of a choice parameter; ignored for
  // other indices.
  virtual void set_choice(uint32_t /*index*/, uint32_t /*choice*/) {}
  // Processes left.size() frames in place; right holds at least as many.
  virtual void process(std::span<float> left, std::span<float> right) = 0;
  // Frames of delay the effect adds (look-ahead, oversampling filters).
  virtual uint32_t latency() const { return 0; }
  // How long the output may continue after the input falls silent.
  virtual float tail_seconds() const { return 0.0f; }
};

using EffectPtr = std::unique_ptr<Effect>;

}  // namespace tonvel_dsp::effect
