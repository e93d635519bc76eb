#pragma once
// The polyphonic voice manager shared by every engine. `Poly<E>` owns the
// voice slots and decides which slot plays which note: allocation, stealing
// with a 5 ms fade, the sustain pedal, releases, freeing of finished and
// silent voices, and recovery from non-finite output. The engine `E` knows
// only how to make, start, render, release and bend one voice; `Poly` calls
// its hooks directly, so there is no virtual call per voice or sample.

#include <algorithm>
#include <bit>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "tonvel_base/saturate.hpp"
#include "tonvel_dsp/core/clamp.hpp"
#include "tonvel_dsp/core/lanes.hpp"
#include "tonvel_dsp/core/simd_level.hpp"
#include "tonvel_instruments/instrument.hpp"
#include "params/resolved.hpp"

namespace tonvel_instruments::poly {

using instrument::NoteOn;

// The hooks of a voice model. `params` is the engine's resolved parameter
// set, whose values `set_param` writes. Everything but prepare and
// make_voice runs on the audio thread.
template <typename E>
concept Engine = requires(E e, const E ce, typename E::Voice& v, const NoteOn& note,
                          std::span<float> buf, float x) {
  { e.params } -> std::convertible_to<params::Resolved>;
  { e.prepare(x) };
  { e.make_voice(x) } -> std::same_as<typename E::Voice>;
  { e.start(v, note, uint64_t{}) };
  { e.render(v, buf, buf) } -> std::same_as<bool>;
  { e.release(v) };
  { e.bend(v, x) };
  { e.reset() };
  { ce.tail_seconds() } -> std::same_as<float>;
  { ce.frees_silent_voices() } -> std::same_as<bool>;
};

// Optional processing of the whole instrument's summed output.
template <typename E>
concept HasPost = requires(E e, std::span<float> buf) { e.post(buf, buf, true); };

// Optional rendering of several voices in one call (their work side by side
// in SIMD lanes), each voice's output exactly what `render` gives it.
template <typename E>
concept RendersVoicesTogether =
    requires(const E ce, std::span<typename E::Voice* const> voices, std::span<float* const> out,
             std::span<bool> ok) { ce.render_voices(voices, out, out, size_t{}, ok); };

enum class SlotState : uint8_t { Free = 0, Active = 1, Released = 2, Stolen = 3 };

template <typename Voice>
struct Slot {
  // Id of the note the voice plays (meaningless while free).
  uint64_t id = 0;
  // Note counter at the note's start: smaller is older.
  uint64_t age = 0;
  // The note waiting for this slot's steal fade to finish.
  std::optional<NoteOn> pending;
  Voice voice;
  // Largest absolute sample of the last rendered sub-block, after the fade.
  float level = 0.0f;
  // Steal-fade gain: 1 while playing normally, falling to 0 when stolen.
  float fade = 1.0f;
  // Consecutive samples, in whole sub-blocks, with level below 1e-5.
  uint32_t silent = 0;
  SlotState state = SlotState::Free;
  // A note-off for the pending note came before it could start.
  bool release_pending = false;
  // The note-off came while the pedal was down.
  bool held = false;
};

// Below this a voice's sub-block counts as silent.
inline constexpr float kSilenceLevel = 1e-5f;
// Each channel of the mix is clamped to this before it is added.
inline constexpr float kMixLimit = 4.0f;

// Seed of the note `id` on an instrument with seed `seed`: the same for
// every start of that id, so a re-rendered note sounds the same.
constexpr uint64_t note_seed(uint64_t seed, uint64_t id) {
  return seed ^ std::rotr(id * 0x9E3779B97F4A7C15ull, 47);
}

template <Engine E>
class Poly final : public instrument::Instrument {
 public:
  using Voice = typename E::Voice;

  Poly(E engine_value, uint64_t seed_value) : engine(std::move(engine_value)), seed(seed_value) {}

  E engine;
  std::vector<Slot<Voice>> slots;
  std::vector<float> mix_left, mix_right;
  std::vector<float> voice_left, voice_right;
  // For an engine that renders its voices together: the sounding slots of
  // a sub-block, their voices, output buffers and results.
  std::vector<Slot<Voice>*> together_slots;
  std::vector<Voice*> together_voices;
  std::vector<float*> together_left, together_right;
  std::vector<float> together_audio;
  std::unique_ptr<bool[]> together_ok;
  uint64_t seed = 0;
  uint64_t note_counter = 0;
  float sample_rate = 0.0f;
  // Fade decrement per sample: the steal fade lasts 5 ms.
  float steal_step = 1.0f;
  // Silent samples after which a voice counts as over: 50 ms.
  uint32_t silence_hold = 1;
  bool sustain_down = false;
  // Whether a voice's sub-block goes into the mix eight samples at a time.
  bool mix_avx2 = tonvel_dsp::core::simd_level_supported(tonvel_dsp::core::SimdLevel::Avx2);

  void prepare(float rate, size_t max_block, size_t voices) override {
    sample_rate = rate;
    engine.prepare(rate);
    slots.clear();
    const size_t count = std::max<size_t>(voices, 1);
    slots.reserve(count);
    for (size_t i = 0; i < count; ++i) {
      slots.push_back(Slot<Voice>{.pending = std::nullopt, .voice = engine.make_voice(rate)});
    }
    steal_step = 1.0f / std::max(0.005f * rate, 1.0f);
    silence_hold = tonvel_base::saturating_cast<uint32_t>(0.05f * rate);
    const size_t m = std::max<size_t>(max_block, 1);
    mix_left.assign(m, 0.0f);
    mix_right.assign(m, 0.0f);
    voice_left.assign(m, 0.0f);
    voice_right.assign(m, 0.0f);
    if constexpr (RendersVoicesTogether<E>) {
      together_slots.assign(count, nullptr);
      together_voices.assign(count, nullptr);
      together_left.assign(count, nullptr);
      together_right.assign(count, nullptr);
      together_audio.assign(2 * count * m, 0.0f);
      together_ok = std::make_unique<bool[]>(count);
    }
    note_counter = 0;
    sustain_down = false;
  }

  void note_on(const NoteOn& note) override {
    if (slots.empty()) return;
    Slot<Voice>* chosen = nullptr;
    for (auto& s : slots) {
      if (s.state == SlotState::Free) {
        start_in(s, note);
        return;
      }
    }
    // The quietest releasing tail, the older one on a tie.
    for (auto& s : slots) {
      if (s.state != SlotState::Released) continue;
      if (chosen == nullptr || s.level < chosen->level ||
          (s.level == chosen->level && s.age < chosen->age)) {
        chosen = &s;
      }
    }
    if (chosen == nullptr) chosen = oldest(SlotState::Active);
    if (chosen == nullptr) chosen = oldest(SlotState::Stolen);
    chosen->state = SlotState::Stolen;
    chosen->pending = note;
    chosen->release_pending = false;
  }

  void note_off(uint64_t id) override {
    for (auto& s : slots) {
      if (s.state == SlotState::Active && s.id == id) {
        if (sustain_down) {
          s.held = true;
        } else {
          s.state = SlotState::Released;
          engine.release(s.voice);
        }
      } else if (s.state == SlotState::Stolen && s.pending && s.pending->id == id) {
        s.release_pending = true;
      }
    }
  }

  void pitch_bend(uint64_t id, float semitones) override {
    const float ratio = std::exp2(semitones / 12.0f);
    for (auto& s : slots) {
      if (s.id == id && (s.state == SlotState::Active || s.state == SlotState::Released)) {
        engine.bend(s.voice, ratio);
      }
    }
  }

  void set_param(size_t index, float value) override {
    auto& values = engine.params.values;
    if (std::isfinite(value) && index < values.size()) values[index] = value;
  }

  void sustain(bool down) override {
    sustain_down = down;
    if (down) return;
    for (auto& s : slots) {
      if (s.state == SlotState::Active && s.held) {
        s.held = false;
        s.state = SlotState::Released;
        engine.release(s.voice);
      }
    }
  }

  void process(std::span<float> left, std::span<float> right) override {
    const size_t n = std::min(left.size(), right.size());
    const size_t m = mix_left.size();
    if (n == 0 || m == 0) return;
    size_t offset = 0;
    while (offset < n) {
      const size_t len = sub_block_length(std::min(m, n - offset));
      std::fill_n(mix_left.begin(), len, 0.0f);
      std::fill_n(mix_right.begin(), len, 0.0f);
      bool pending_due = false;
      if constexpr (RendersVoicesTogether<E>) {
        pending_due = render_slots_together(len);
      } else {
        for (auto& s : slots) {
          if (s.state != SlotState::Free) pending_due |= render_slot(s, len);
        }
      }
      if (pending_due) start_pending();
      std::span<float> ml(mix_left.data(), len);
      std::span<float> mr(mix_right.data(), len);
      if constexpr (HasPost<E>) engine.post(ml, mr, sustain_down);
      bool bad = false;
      size_t i = add_finite_mix(left.data() + offset, right.data() + offset, len);
      for (; i < len; ++i) {
        const float l = ml[i];
        const float r = mr[i];
        if (!std::isfinite(l) || !std::isfinite(r)) {
          bad = true;
          continue;
        }
        left[offset + i] += tonvel_dsp::core::clamp(l, -kMixLimit, kMixLimit);
        right[offset + i] += tonvel_dsp::core::clamp(r, -kMixLimit, kMixLimit);
      }
      // One faulty voice must not keep poisoning the track.
      if (bad) reset();
      offset += len;
    }
  }

  size_t active_voices() const override {
    return static_cast<size_t>(std::count_if(slots.begin(), slots.end(), [](const auto& s) {
      return s.state != SlotState::Free;
    }));
  }

  float tail_seconds() const override { return engine.tail_seconds(); }

  void all_notes_off() override {
    sustain_down = false;
    for (auto& s : slots) {
      if (s.state == SlotState::Active) {
        s.state = SlotState::Released;
        s.held = false;
        engine.release(s.voice);
      } else if (s.state == SlotState::Stolen) {
        s.pending.reset();
      }
    }
  }

  void reset() override {
    sustain_down = false;
    for (auto& s : slots) {
      s.state = SlotState::Free;
      s.pending.reset();
      s.held = false;
    }
    engine.reset();
  }

 private:
  void start_in(Slot<Voice>& s, const NoteOn& note) {
    s.state = SlotState::Active;
    s.id = note.id;
    note_counter += 1;
    s.age = note_counter;
    s.level = 1.0f;
    s.fade = 1.0f;
    s.silent = 0;
    s.pending.reset();
    s.release_pending = false;
    s.held = false;
    engine.start(s.voice, note, note_seed(seed, note.id));
  }

  Slot<Voice>* oldest(SlotState state) {
    Slot<Voice>* found = nullptr;
    for (auto& s : slots) {
      if (s.state == state && (found == nullptr || s.age < found->age)) found = &s;
    }
    return found;
  }

  // Adds the clamped mix to left and right four samples at a time, as the
  // sample loop of process does, up to the first group of four that holds a
  // non-finite sample; returns how many samples it added.
  size_t add_finite_mix(float* left, float* right, size_t len) const {
    using tonvel_dsp::core::all_lanes;
    using tonvel_dsp::core::Lanes;
    using tonvel_dsp::core::load_lanes;
    using tonvel_dsp::core::store_lanes;
    constexpr size_t kWidth = tonvel_dsp::core::kLaneCount;
    const Lanes lo = all_lanes(-kMixLimit);
    const Lanes hi = all_lanes(kMixLimit);
    const Lanes largest = all_lanes(std::numeric_limits<float>::max());
    size_t i = 0;
    for (; i + kWidth <= len; i += kWidth) {
      const Lanes l = load_lanes(mix_left.data() + i);
      const Lanes r = load_lanes(mix_right.data() + i);
      // Finite: a magnitude no larger than the largest float (NaN fails).
      const tonvel_dsp::core::LaneMask finite = (tonvel_dsp::core::abs_lanes(l) <= largest) &
                                                (tonvel_dsp::core::abs_lanes(r) <= largest);
      if (tonvel_dsp::core::any_lane(~finite)) break;
      store_lanes(left + i, load_lanes(left + i) + (l < lo ? lo : (hi < l ? hi : l)));
      store_lanes(right + i, load_lanes(right + i) + (r < lo ? lo : (hi < r ? hi : r)));
    }
    return i;
  }

  // Shortens the sub-block so that every steal fade ends exactly on its
  // boundary and the waiting note starts on the right sample.
  size_t sub_block_length(size_t len) const {
    for (const auto& s : slots) {
      if (s.state != SlotState::Stolen) continue;
      const size_t k = std::max<size_t>(
          tonvel_base::saturating_cast<size_t>(std::ceil(s.fade / steal_step)), 1);
      len = std::min(len, k);
    }
    return len;
  }

  // Renders one slot into the mix; returns whether a pending start is due.
  bool render_slot(Slot<Voice>& s, size_t len) {
    std::span<float> vl(voice_left.data(), len);
    std::span<float> vr(voice_right.data(), len);
    return finish_slot(s, vl, vr, engine.render(s.voice, vl, vr));
  }

  // Renders every sounding slot in one call, then adds them to the mix in
  // slot order as render_slot does; returns whether a pending start is due.
  bool render_slots_together(size_t len) {
    const size_t m = mix_left.size();
    size_t count = 0;
    for (auto& s : slots) {
      if (s.state == SlotState::Free) continue;
      together_slots[count] = &s;
      together_voices[count] = &s.voice;
      together_left[count] = together_audio.data() + 2 * count * m;
      together_right[count] = together_left[count] + m;
      count += 1;
    }
    if (count == 0) return false;
    engine.render_voices(std::span(together_voices.data(), count),
                         std::span(together_left.data(), count),
                         std::span(together_right.data(), count), len,
                         std::span(together_ok.get(), count));
    bool pending_due = false;
    for (size_t k = 0; k < count; ++k) {
      pending_due |= finish_slot(*together_slots[k], std::span(together_left[k], len),
                                 std::span(together_right[k], len), together_ok[k]);
    }
    return pending_due;
  }

  // Applies a slot's steal fade to its rendered sub-block, adds it to the
  // mix and frees or restarts the slot as its state and level ask; returns
  // whether a pending start is due.
  bool finish_slot(Slot<Voice>& s, std::span<float> vl, std::span<float> vr, bool ok) {
    const size_t len = vl.size();
    if (s.state == SlotState::Stolen) {
      for (size_t i = 0; i < len; ++i) {
        s.fade = std::max(s.fade - steal_step, 0.0f);
        vl[i] *= s.fade;
        vr[i] *= s.fade;
      }
    }
    const float level = mix_avx2 ? mix_voice_avx2(vl.data(), vr.data(), len)
                                 : mix_voice<tonvel_dsp::core::Lanes>(vl.data(), vr.data(), len);
    s.level = level;
    if (level < kSilenceLevel) {
      s.silent += static_cast<uint32_t>(len);
    } else {
      s.silent = 0;
    }
    const bool quiet = s.silent >= silence_hold;
    switch (s.state) {
      case SlotState::Active:
        if (!ok || std::isinf(level) || (quiet && engine.frees_silent_voices())) free(s);
        break;
      case SlotState::Released:
        if (!ok || std::isinf(level) || quiet) free(s);
        break;
      case SlotState::Stolen:
        if (!ok) s.fade = 0.0f;
        return s.fade <= 0.0f;
      case SlotState::Free:
        break;
    }
    return false;
  }

  // Adds a voice's sub-block to the mix and returns its largest magnitude,
  // a NaN passed over as std::fmax would, but without a library call per
  // sample: magnitudes are never -0, so a plain comparison picks the same
  // value, and the largest of a set is the same in any order: the lanes
  // keep their own and meet at the end. Each mix sample gets the one sum it
  // gets alone, so the width changes nothing but the speed.
  template <class V>
  [[gnu::always_inline]] float mix_voice(const float* vl, const float* vr, size_t len) {
    constexpr size_t kWidth = tonvel_dsp::core::kLanesOf<V>;
    float* const to_left = mix_left.data();
    float* const to_right = mix_right.data();
    V peak{};
    size_t i = 0;
    for (; i + kWidth <= len; i += kWidth) {
      V l, r, ml, mr;
      std::memcpy(&l, vl + i, sizeof l);
      std::memcpy(&r, vr + i, sizeof r);
      std::memcpy(&ml, to_left + i, sizeof ml);
      std::memcpy(&mr, to_right + i, sizeof mr);
      ml += l;
      mr += r;
      std::memcpy(to_left + i, &ml, sizeof ml);
      std::memcpy(to_right + i, &mr, sizeof mr);
      V al, ar;
      tonvel_dsp::core::abs_of(al, l);
      tonvel_dsp::core::abs_of(ar, r);
      peak = al > peak ? al : peak;
      peak = ar > peak ? ar : peak;
    }
    float level = 0.0f;
    for (size_t j = 0; j < kWidth; ++j) level = peak[j] > level ? peak[j] : level;
    for (; i < len; ++i) {
      to_left[i] += vl[i];
      to_right[i] += vr[i];
      const float l = std::fabs(vl[i]);
      const float r = std::fabs(vr[i]);
      level = l > level ? l : level;
      level = r > level ? r : level;
    }
    return level;
  }

  [[gnu::target("avx2")]] float mix_voice_avx2(const float* vl, const float* vr, size_t len) {
    return mix_voice<tonvel_dsp::core::Lanes8>(vl, vr, len);
  }

  static void free(Slot<Voice>& s) {
    s.state = SlotState::Free;
    s.held = false;
  }

  void start_pending() {
    for (auto& s : slots) {
      if (s.state != SlotState::Stolen || s.fade > 0.0f) continue;
      if (!s.pending) {
        free(s);
        continue;
      }
      const NoteOn note = *s.pending;
      const bool release_now = s.release_pending;
      start_in(s, note);
      if (!release_now) continue;
      if (sustain_down) {
        s.held = true;
      } else {
        s.state = SlotState::Released;
        engine.release(s.voice);
      }
    }
  }
};

}  // namespace tonvel_instruments::poly
