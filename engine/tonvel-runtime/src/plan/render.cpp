// One block of the whole mix: events due at the block's start, automation,
// then every node in processing order. Runs on the audio thread: nothing
// here allocates, locks, frees or throws.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <variant>

#include "fader_block.hpp"
#include "tonvel_dsp/core/lanes.hpp"
#include "tonvel_runtime/plan/node_threads.hpp"
#include "tonvel_runtime/plan/prepared_program.hpp"
#include "tonvel_runtime/shared/shared.hpp"

namespace tonvel_runtime::plan {

namespace {

// A channel within this of its target stores the target, so a settled fader
// stops creeping.
constexpr double kGainSnap = 1e-9;
// Mean squares below this are stored as 0 (no denormal creep).
constexpr double kMeterFloor = 1e-20;

// Clearing and copying a block. A whole block, as almost every one is, has
// a size the compiler knows, so it writes the vector stores in place rather
// than calling the library for a few hundred bytes.
[[gnu::always_inline]] inline void clear(float* samples, std::uint64_t frames) {
  if (frames == kBlockFrames) {
    std::memset(samples, 0, kBlockFrames * sizeof(float));
  } else {
    std::memset(samples, 0, frames * sizeof(float));
  }
}

[[gnu::always_inline]] inline void copy(float* to, const float* from, std::uint64_t frames) {
  if (frames == kBlockFrames) {
    std::memcpy(to, from, kBlockFrames * sizeof(float));
  } else {
    std::memcpy(to, from, frames * sizeof(float));
  }
}

// True when both channels are finite over the block. Almost every block
// is, so it is checked a vector of frames at a time without an early way
// out: x − x is +0 for every finite x and NaN for an infinity or a NaN, and
// a NaN once added stays. V is the lane type of the instruction set the
// caller is built for.
template <class V>
[[gnu::always_inline]] inline bool all_finite(const float* left, const float* right,
                                              std::uint64_t frames) {
  constexpr std::size_t kWidth = tonvel_dsp::core::kLanesOf<V>;
  V sum{};
  std::uint64_t i = 0;
  for (; i + kWidth <= frames; i += kWidth) {
    V l;
    V r;
    std::memcpy(&l, left + i, sizeof l);
    std::memcpy(&r, right + i, sizeof r);
    sum += l - l;
    sum += r - r;
  }
  if (tonvel_dsp::core::any_lane_of(sum != sum)) return false;
  for (; i < frames; ++i) {
    if (!std::isfinite(left[i]) || !std::isfinite(right[i])) return false;
  }
  return true;
}

// Moves `frames` samples through a circular line of `length` starting at
// `at`: out gets what the line held, the line gets `in`. Returns the new
// position.
std::uint32_t through_line(float* line, std::size_t length, std::uint32_t at, const float* in,
                           float* out, std::uint64_t frames) {
  std::uint64_t done = 0;
  while (done < frames) {
    const std::uint64_t run = std::min<std::uint64_t>(frames - done, length - at);
    std::memcpy(out + done, line + at, run * sizeof(float));
    std::memcpy(line + at, in + done, run * sizeof(float));
    done += run;
    at += static_cast<std::uint32_t>(run);
    if (at == length) at = 0;
  }
  return at;
}

// Clears a block that holds a non-finite sample; the block's frames are
// counted as scrubbed.
template <class V>
[[gnu::always_inline]] inline bool scrub(float* left, float* right, std::uint64_t frames,
                                         std::uint64_t& scrubbed) {
  if (all_finite<V>(left, right, frames)) return false;
  clear(left, frames);
  clear(right, frames);
  scrubbed += frames;
  return true;
}

// Adds the part of a clip that overlaps [position, position + frames).
void add_clip(const ClipExec& clip, std::uint64_t position, std::uint64_t frames, float* left,
              float* right) {
  const std::uint64_t clip_end = clip.start + clip.length;
  const std::uint64_t first = std::max(position, clip.start);
  const std::uint64_t last = std::min(position + frames, clip_end);
  if (first >= last) return;
  const auto& channels = clip.asset->channels;
  const float* ch0 = channels[0].data();
  const float* ch1 = channels.size() > 1 ? channels[1].data() : ch0;
  for (std::uint64_t p = first; p < last; ++p) {
    const std::uint64_t since = p - clip.start;
    const std::uint64_t remaining = clip_end - p;
    float factor = clip.gain;
    if (since < clip.fade_in) {
      factor *= static_cast<float>(static_cast<double>(since) / static_cast<double>(clip.fade_in));
    }
    if (clip.fade_out >= remaining) {
      factor *=
          static_cast<float>(static_cast<double>(remaining) / static_cast<double>(clip.fade_out));
    }
    const std::uint64_t frame = p + clip.offset - clip.start;
    const std::uint64_t j = p - position;
    left[j] += ch0[frame] * factor;
    right[j] += ch1[frame] * factor;
  }
}

}  // namespace

std::pair<std::size_t, std::size_t> PreparedProgram::due_events(std::uint64_t position) {
  const std::size_t first = event_cursor;
  while (event_cursor < events.size() && events[event_cursor].time <= position) ++event_cursor;
  return {first, event_cursor};
}

void PreparedProgram::dispatch_event(const ScheduledEvent& e) {
  auto* exec = std::get_if<InstrumentExec>(&nodes[e.node].exec);
  if (exec == nullptr) return;
  auto& instrument = *exec->instrument;
  switch (e.kind) {
    case EventKind::NoteOn:
      instrument.note_on({e.note_id, e.value, e.frequency, e.velocity, e.articulation});
      break;
    case EventKind::NoteOff:
      instrument.note_off(e.note_id);
      break;
    case EventKind::Bend:
      instrument.pitch_bend(e.note_id, e.value);
      break;
  }
}

void PreparedProgram::dispatch_events(std::uint64_t position) {
  const auto [first, last] = due_events(position);
  for (std::size_t i = first; i < last; ++i) dispatch_event(events[i]);
}

void PreparedProgram::initial_lane_value(Lane& lane, std::uint64_t position) {
  if (lane.target != LaneTarget::StripGain && lane.target != LaneTarget::StripPan) return;
  StripState& s = strips[lane.index];
  if (s.gains_valid) return;
  const float v = lane.value_at(position);
  (lane.target == LaneTarget::StripGain ? s.auto_gain_db : s.auto_pan) = v;
}

void PreparedProgram::initial_gains(StripState& strip) const {
  if (strip.gains_valid) return;
  const StripGains g = strip.target_gains(any_solo);
  strip.gain_left = g.left;
  strip.gain_right = g.right;
  strip.gains_valid = true;
}

void PreparedProgram::set_initial_gains(std::uint64_t position) {
  bool pending = false;
  for (const StripState& s : strips) pending = pending || !s.gains_valid;
  if (!pending) return;
  for (Lane& lane : lanes) initial_lane_value(lane, position);
  for (StripState& s : strips) initial_gains(s);
}

void PreparedProgram::apply_lane(Lane& lane, std::uint64_t position, std::uint64_t frames, bool playing) {
  const std::uint64_t strip_time = playing ? position + frames - 1 : position;
  switch (lane.target) {
    case LaneTarget::StripGain:
      strips[lane.index].auto_gain_db = lane.value_at(strip_time);
      break;
    case LaneTarget::StripPan:
      strips[lane.index].auto_pan = lane.value_at(strip_time);
      break;
    case LaneTarget::EffectParam:
      if (auto* fx = std::get_if<EffectExec>(&nodes[lane.index].exec)) {
        fx->effect->set_param(lane.param, lane.value_at(position));
      }
      break;
    case LaneTarget::EffectMix:
      if (auto* fx = std::get_if<EffectExec>(&nodes[lane.index].exec)) {
        const float mix = std::clamp(lane.value_at(position), 0.0f, 1.0f);
        fx->mix = mix;
        fx->mix_target = fx->bypass ? 0.0f : mix;
      }
      break;
    case LaneTarget::InstrumentParam:
      if (auto* in = std::get_if<InstrumentExec>(&nodes[lane.index].exec)) {
        in->instrument->set_param(lane.param, lane.value_at(position));
      }
      break;
  }
}

// Always inlined into each instruction set's node loop, with the gain ramps.
[[gnu::always_inline]] inline void PreparedProgram::run_fader(StripState& strip, const float* in_left,
                                                               const float* in_right, float* out_left,
                                                               float* out_right, std::uint64_t frames,
                                                               shared::Shared& shared) {
  const StripGains target = strip.remembered_target_gains(any_solo);
  const double l0 = strip.gain_left;
  const double r0 = strip.gain_right;
  double l1 = target.left;
  double r1 = target.right;
  if (strip.silent(any_solo) || !strip.lane_driven()) {
    const double c = fader_approach[frames];
    l1 = l0 + (l1 - l0) * c;
    r1 = r0 + (r1 - r0) * c;
  }
  apply_gain_ramp(in_left, out_left, l0, l1, frames);
  apply_gain_ramp(in_right, out_right, r0, r1, frames);
  strip.gain_left = std::fabs(l1 - target.left) <= kGainSnap ? target.left : static_cast<float>(l1);
  strip.gain_right =
      std::fabs(r1 - target.right) <= kGainSnap ? target.right : static_cast<float>(r1);
  if (!meters) return;

  const BlockLevels levels = block_levels(out_left, out_right, frames);
  const double n = static_cast<double>(frames);
  const double y = meter_retention[frames];
  auto smooth = [&](float m, double sum) {
    const double v = static_cast<double>(m) * y + (sum / n) * (1.0 - y);
    return v < kMeterFloor ? 0.0f : static_cast<float>(v);
  };
  strip.mean_square_left = smooth(strip.mean_square_left, levels.sum_squares_left);
  strip.mean_square_right = smooth(strip.mean_square_right, levels.sum_squares_right);
  if (strip.meter_slot) {
    shared.update_meter(static_cast<std::uint32_t>(*strip.meter_slot), levels.peak_left,
                        levels.peak_right, strip.mean_square_left, strip.mean_square_right,
                        levels.clipped);
  }
}

// run_node's body, built once per instruction set: V is its lane type,
// and the compiler vectorises the block loops for the same set. Every
// loop computes each sample on its own, so the set changes no result.
struct PreparedProgram::NodeRun {
  template <class V>
  [[gnu::always_inline]] static std::uint64_t run(PreparedProgram& p, std::size_t index,
                                                  std::uint64_t position, std::uint64_t frames,
                                                  bool playing, shared::Shared& shared,
                                                  StereoBuffer& scratch_buffer, std::size_t slot) {
    std::uint64_t scrubbed = 0;
    Node& node = p.nodes[index];
    StereoBuffer* const slot_buffers = p.buffers.data() + slot * p.slot_stride;
    if (std::holds_alternative<OutputExec>(node.exec)) return 0;
    const float* dry_left = scratch_buffer.left;
    const float* dry_right = scratch_buffer.right;
    float* out_left = slot_buffers[node.output].left;
    float* out_right = slot_buffers[node.output].right;
    // Graph validation guarantees an input for every kind that reads one.
    const float* in_left = node.inputs.empty() ? nullptr : slot_buffers[node.inputs[0]].left;
    const float* in_right = node.inputs.empty() ? nullptr : slot_buffers[node.inputs[0]].right;

    if (auto* in = std::get_if<InstrumentExec>(&node.exec)) {
      clear(out_left, frames);
      clear(out_right, frames);
      in->instrument->process({out_left, frames}, {out_right, frames});
      if (scrub<V>(out_left, out_right, frames, scrubbed)) in->instrument->reset();
    } else if (auto* clips = std::get_if<ClipsExec>(&node.exec)) {
      clear(out_left, frames);
      clear(out_right, frames);
      if (playing) {
        for (const ClipExec& clip : clips->clips) add_clip(clip, position, frames, out_left, out_right);
      }
      scrub<V>(out_left, out_right, frames, scrubbed);
    } else if (auto* fx = std::get_if<EffectExec>(&node.exec)) {
      if (fx->latency == 0 && in_left != out_left) {
        // The input stays the dry signal while the effect works on its copy
        // in the node's own buffer (buffer assignment never gives a node its
        // input's buffer; the copy below is only a guard).
        dry_left = in_left;
        dry_right = in_right;
      } else if (fx->latency == 0) {
        copy(scratch_buffer.left, in_left, frames);
        copy(scratch_buffer.right, in_right, frames);
      } else {
        through_line(fx->dry_left.data(), fx->latency, fx->position, in_left, scratch_buffer.left, frames);
        fx->position = through_line(fx->dry_right.data(), fx->latency, fx->position, in_right,
                                    scratch_buffer.right, frames);
      }
      if (fx->mix_current == 0.0f && fx->mix_target == 0.0f) {
        copy(out_left, dry_left, frames);
        copy(out_right, dry_right, frames);
      } else {
        copy(out_left, in_left, frames);
        copy(out_right, in_right, frames);
        fx->effect->process({out_left, frames}, {out_right, frames});
        if (scrub<V>(out_left, out_right, frames, scrubbed)) fx->effect->reset();
        const float from = fx->mix_current;
        const float span = fx->mix_target - from;
        const float n = static_cast<float>(frames);
        if (span == 0.0f) {
          // A steady mix: every step of the ramp below adds a zero of the
          // span's sign, which is the span itself.
          const float m = from + span;
          for (std::uint64_t k = 0; k < frames; ++k) {
            out_left[k] = dry_left[k] + m * (out_left[k] - dry_left[k]);
            out_right[k] = dry_right[k] + m * (out_right[k] - dry_right[k]);
          }
        } else {
          for (std::uint64_t k = 0; k < frames; ++k) {
            const float m = from + static_cast<float>(k + 1) * span / n;
            out_left[k] = dry_left[k] + m * (out_left[k] - dry_left[k]);
            out_right[k] = dry_right[k] + m * (out_right[k] - dry_right[k]);
          }
        }
        fx->mix_current = fx->mix_target;
      }
    } else if (auto* fader = std::get_if<FaderExec>(&node.exec)) {
      p.run_fader(p.strips[fader->strip], in_left, in_right, out_left, out_right, frames, shared);
    } else if (auto* send = std::get_if<SendExec>(&node.exec)) {
      for (std::uint64_t k = 0; k < frames; ++k) {
        out_left[k] = in_left[k] * send->gain;
        out_right[k] = in_right[k] * send->gain;
      }
    } else if (std::holds_alternative<SumExec>(node.exec)) {
      if (node.inputs.empty()) {
        clear(out_left, frames);
        clear(out_right, frames);
      }
      // The sum starts from zero: the first input is added to it as it is
      // written, not copied (0 + -0 is +0).
      for (std::size_t i = 0; i < node.inputs.size(); ++i) {
        const StereoBuffer& b = slot_buffers[node.inputs[i]];
        if (i == 0) {
          for (std::uint64_t k = 0; k < frames; ++k) {
            out_left[k] = 0.0f + b.left[k];
            out_right[k] = 0.0f + b.right[k];
          }
          continue;
        }
        for (std::uint64_t k = 0; k < frames; ++k) {
          out_left[k] += b.left[k];
          out_right[k] += b.right[k];
        }
      }
    } else if (auto* delay = std::get_if<DelayExec>(&node.exec)) {
      const std::size_t length = delay->left.size();
      if (length == 0) {
        copy(out_left, in_left, frames);
        copy(out_right, in_right, frames);
      } else {
        through_line(delay->left.data(), length, delay->position, in_left, out_left, frames);
        delay->position =
            through_line(delay->right.data(), length, delay->position, in_right, out_right, frames);
      }
    } else if (auto* limiter = std::get_if<LimiterExec>(&node.exec)) {
      for (std::uint64_t k = 0; k < frames; ++k) {
        float l = in_left[k];
        float r = in_right[k];
        if (!std::isfinite(l)) {
          l = 0.0f;
          ++scrubbed;
        }
        if (!std::isfinite(r)) {
          r = 0.0f;
          ++scrubbed;
        }
        out_left[k] = l;
        out_right[k] = r;
      }
      limiter->limiter->process({out_left, frames}, {out_right, frames});
    }
    if (p.tap_node && *p.tap_node == index) {
      shared.tap.append({out_left, frames}, {out_right, frames});
    }
    return scrubbed;
  }

  static std::uint64_t run_baseline(PreparedProgram& p, std::size_t index, std::uint64_t position,
                                    std::uint64_t frames, bool playing, shared::Shared& shared,
                                    StereoBuffer& scratch_buffer, std::size_t slot) {
    return run<tonvel_dsp::core::Lanes>(p, index, position, frames, playing, shared, scratch_buffer, slot);
  }

  [[gnu::target("avx2")]] static std::uint64_t run_avx2(PreparedProgram& p, std::size_t index,
                                                        std::uint64_t position, std::uint64_t frames,
                                                        bool playing, shared::Shared& shared,
                                                        StereoBuffer& scratch_buffer, std::size_t slot) {
    return run<tonvel_dsp::core::Lanes8>(p, index, position, frames, playing, shared, scratch_buffer, slot);
  }

  [[gnu::target("avx512f")]] static std::uint64_t run_avx512(PreparedProgram& p, std::size_t index,
                                                             std::uint64_t position, std::uint64_t frames,
                                                             bool playing, shared::Shared& shared,
                                                             StereoBuffer& scratch_buffer,
                                                             std::size_t slot) {
    return run<tonvel_dsp::core::Lanes16>(p, index, position, frames, playing, shared, scratch_buffer,
                                          slot);
  }
};

std::uint64_t PreparedProgram::run_node(std::size_t index, std::uint64_t position, std::uint64_t frames,
                                        bool playing, shared::Shared& shared, StereoBuffer& scratch_buffer,
                                        std::size_t slot) {
  switch (simd_level) {
    case tonvel_dsp::core::SimdLevel::Avx512:
      return NodeRun::run_avx512(*this, index, position, frames, playing, shared, scratch_buffer, slot);
    case tonvel_dsp::core::SimdLevel::Avx2:
      return NodeRun::run_avx2(*this, index, position, frames, playing, shared, scratch_buffer, slot);
    case tonvel_dsp::core::SimdLevel::Baseline: break;
  }
  return NodeRun::run_baseline(*this, index, position, frames, playing, shared, scratch_buffer, slot);
}

std::uint64_t PreparedProgram::render_nodes(std::uint64_t position, std::uint64_t frames,
                                            bool playing, shared::Shared& shared) {
  if (node_threads != nullptr) {
    // The block's start is done for every node already.
    const BlockPlan plan{.position = position, .frames = frames, .playing = playing};
    return node_threads->run(*this, {&plan, 1}, shared);
  }
  std::uint64_t scrubbed = 0;
  for (std::size_t index = 0; index < nodes.size(); ++index) {
    scrubbed += run_node(index, position, frames, playing, shared, scratch);
  }
  return scrubbed;
}

void PreparedProgram::render(std::uint64_t position, std::uint64_t frames, bool playing,
                             shared::Shared& shared) {
  frames = std::min<std::uint64_t>(frames, kBlockFrames);
  if (frames == 0) return;
  if (playing) dispatch_events(position);
  set_initial_gains(position);
  for (Lane& lane : lanes) apply_lane(lane, position, frames, playing);
  const std::uint64_t scrubbed = render_nodes(position, frames, playing, shared);
  if (scrubbed != 0) shared.add_scrubbed(scrubbed);
}

}  // namespace tonvel_runtime::plan
