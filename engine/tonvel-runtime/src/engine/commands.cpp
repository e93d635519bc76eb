// How the processor applies each command, at the start of a chunk and in
// the order received. Commands naming a strip, effect or instrument the
// current program lacks do nothing.

#include <algorithm>
#include <cmath>

#include "tonvel_runtime/engine/engine.hpp"

namespace tonvel_runtime::engine {

namespace {

// Live gains are kept within this range, in dB.
constexpr float kMinLiveGainDb = -144.0f;
constexpr float kMaxLiveGainDb = 24.0f;
// Live notes: MIDI pitches and velocities are kept within these.
constexpr float kMaxLivePitch = 135.0f;
// The metronome's gain lies in this range, in dB.
constexpr float kMinMetronomeDb = -60.0f;

}  // namespace

// Searches the current program's strips one by one for a matching kind and number. It returns null
// when no program is loaded or nothing matches, and that null is what turns commands for missing
// strips into no-ops.
plan::StripState* Processor::strip_of(const StripRef& ref) {
  if (!current_) return nullptr;
  const plan::StripId id{ref.kind, ref.number};
  for (plan::StripState& strip : current_->strips) {
    if (strip.strip.same(id)) return &strip;
  }
  return nullptr;
}

// Returns the first index entry for this track whose node really holds an InstrumentExec; entries
// whose node holds another kind of exec are skipped. Returns null when no program is loaded.
tonvel_instruments::instrument::Instrument* Processor::instrument_of(std::uint32_t track) {
  if (!current_) return nullptr;
  for (const plan::InstrumentEntry& entry : current_->instrument_index) {
    if (entry.track != track) continue;
    if (auto* in = std::get_if<plan::InstrumentExec>(&current_->nodes[entry.node].exec)) {
      return in->instrument.get();
    }
  }
  return nullptr;
}

// Takes the program as an argument so that Seek and the loop wrap can silence the outgoing program
// as well as the current one. A null program does nothing.
void Processor::all_notes_off(plan::PreparedProgram* program) {
  if (!program) return;
  for (const plan::InstrumentEntry& entry : program->instrument_index) {
    if (auto* in = std::get_if<plan::InstrumentExec>(&program->nodes[entry.node].exec)) {
      in->instrument->all_notes_off();
    }
  }
}

// Kind 1 taps a track fader, kind 2 a bus fader, and kind 3 or above the instrument of track
// tap_number_. Kind 0 leaves no tap node, so the final output feeds the tap ring. When several
// entries match, the last one in the index wins.
void Processor::resolve_tap(plan::PreparedProgram& program) const {
  program.tap_node.reset();
  if (tap_kind_ == 1 || tap_kind_ == 2) {
    const plan::StripId id{tap_kind_ == 1 ? plan::kTrackStrip : plan::kBusStrip, tap_number_};
    for (const plan::FaderEntry& f : program.fader_index) {
      if (f.strip == id) program.tap_node = f.node;
    }
  } else if (tap_kind_ >= 3) {
    for (const plan::InstrumentEntry& i : program.instrument_index) {
      if (i.track == tap_number_) program.tap_node = i.node;
    }
  }
}

// A Play while already playing returns early, so the program is not relocated. The count-in runs
// bars × samples per beat × beats per bar, for example 2 × 24000 × 4 = 192000 samples. Both
// factors are held at 1 or more because chunk_length divides by them.
void Processor::on(Play& c) {
  if (transport_ == shared::Transport::Playing) return;
  if (c.count_in_bars >= 1 && current_) {
    const plan::BeatInfo beat = current_->beat_at(position_);
    samples_per_beat_ = std::max<std::uint64_t>(beat.samples_per_beat, 1);
    beats_per_bar_ = std::max<std::uint64_t>(beat.beats_per_bar, 1);
    count_in_left_ = c.count_in_bars * samples_per_beat_ * beats_per_bar_;
    count_in_done_ = 0;
    transport_ = shared::Transport::CountingIn;
  } else {
    transport_ = shared::Transport::Playing;
  }
  if (current_) current_->locate(position_);
}

void Processor::on(Pause&) {
  transport_ = shared::Transport::Paused;
  all_notes_off(current_.get());
}

// Rewinds to the loop start when looping is on, otherwise to sample 0.
void Processor::on(Stop&) {
  transport_ = shared::Transport::Stopped;
  position_ = loop_.enabled ? loop_.start : 0;
  all_notes_off(current_.get());
  if (current_) current_->locate(position_);
}

// Both programs are silenced and relocated, so a crossfade in progress stays aligned with the new
// position.
void Processor::on(Seek& c) {
  position_ = c.position;
  for (plan::PreparedProgram* p : {current_.get(), outgoing_.get()}) {
    if (!p) continue;
    all_notes_off(p);
    p->locate(position_);
  }
}

// Stored as sent; Controller::set_loop decides whether a range is enabled.
void Processor::on(SetLoop& c) { loop_ = {c.enabled, c.start, c.end}; }

// Only NaN or an absent gain clears the override; infinities are clamped, so -inf becomes -144 dB.
void Processor::on(SetGain& c) {
  plan::StripState* strip = strip_of(c.strip);
  if (!strip) return;
  if (c.present && !std::isnan(c.gain_db)) {
    strip->live_gain_db = std::clamp(c.gain_db, kMinLiveGainDb, kMaxLiveGainDb);
  } else {
    strip->live_gain_db.reset();
  }
}

// Unlike the gain, any non-finite pan clears the override.
void Processor::on(SetPan& c) {
  plan::StripState* strip = strip_of(c.strip);
  if (!strip) return;
  if (c.present && std::isfinite(c.pan)) {
    strip->live_pan = std::clamp(c.pan, -1.0f, 1.0f);
  } else {
    strip->live_pan.reset();
  }
}

void Processor::on(SetMute& c) {
  if (plan::StripState* strip = strip_of(c.strip)) strip->mute_override = c.mute;
}

// current_ is non-null here because strip_of found a strip; the any-solo flag must be recomputed
// after every solo change.
void Processor::on(SetSolo& c) {
  plan::StripState* strip = strip_of(c.strip);
  if (!strip) return;
  strip->solo_override = c.solo;
  current_->recompute_any_solo();
}

void Processor::on(SetEffectParam& c) {
  if (current_) current_->set_effect_param(c.strip.kind, c.strip.number, c.effect, c.param, c.value);
}

void Processor::on(SetEffectMix& c) {
  if (current_) current_->set_effect_mix(c.strip.kind, c.strip.number, c.effect, c.mix);
}

void Processor::on(SetEffectBypass& c) {
  if (current_) current_->set_effect_bypass(c.strip.kind, c.strip.number, c.effect, c.bypass);
}

void Processor::on(SetInstrumentParam& c) {
  if (!std::isfinite(c.value)) return;
  if (auto* in = instrument_of(c.track)) in->set_param(c.param, c.value);
}

// Pitch is clamped to 0–135 and velocity to 0–1. The frequency is tuning × 2^((pitch − 69) / 12),
// so pitch 81 at 440 Hz gives 880 Hz.
void Processor::on(NoteOn& c) {
  if (!std::isfinite(c.pitch) || !std::isfinite(c.velocity)) return;
  auto* in = instrument_of(c.track);
  if (!in) return;
  const float pitch = std::clamp(c.pitch, 0.0f, kMaxLivePitch);
  const float velocity = std::clamp(c.velocity, 0.0f, 1.0f);
  const auto freq = static_cast<float>(current_->tuning_hz *
                                       std::pow(2.0, (static_cast<double>(pitch) - 69.0) / 12.0));
  in->note_on({c.note_id, pitch, freq, velocity, tonvel_ir::music::Articulation::Normal});
}

void Processor::on(NoteOff& c) {
  if (auto* in = instrument_of(c.track)) in->note_off(c.note_id);
}

void Processor::on(PitchBend& c) {
  if (!std::isfinite(c.semitones)) return;
  if (auto* in = instrument_of(c.track)) in->pitch_bend(c.note_id, c.semitones);
}

void Processor::on(Sustain& c) {
  if (auto* in = instrument_of(c.track)) in->sustain(c.down);
}

void Processor::on(AllNotesOff&) { all_notes_off(current_.get()); }

void Processor::on(Panic&) {
  if (current_) current_->panic();
  if (outgoing_) outgoing_->panic();
}

// The on flag is always applied, but a non-finite gain keeps the previous gain. The dB value is
// clamped to −60…0 and made linear, so −6 dB gives about 0.501.
void Processor::on(SetMetronome& c) {
  metronome_on_ = c.on;
  if (std::isfinite(c.gain_db)) {
    metronome_gain_ = std::pow(10.0, static_cast<double>(std::clamp(c.gain_db, kMinMetronomeDb, 0.0f)) / 20.0);
  }
}

// The tap ring is emptied so that frames from the previous tap do not run into the new one.
void Processor::on(SetTap& c) {
  tap_kind_ = c.kind;
  tap_number_ = c.number;
  shared_->tap.clear();
  if (current_) resolve_tap(*current_);
}

// While a crossfade runs, only one program can wait; render_chunk starts it once the fade ends.
// With no fade running, the swap starts at once.
void Processor::on(Load& c) {
  if (!c.program) return;
  if (outgoing_) {
    // A program parked before this one never plays.
    retire(std::move(parked_));
    parked_ = std::move(c.program);
  } else {
    start_swap(std::move(c.program));
  }
}

// Any outgoing program is retired at once, and the current one starts fading out.
void Processor::on(Unload&) {
  retire(std::move(parked_));
  if (current_) {
    retire(std::move(outgoing_));
    fade_out_current();
  }
  shared_->set_end_samples(0);
}

}  // namespace tonvel_runtime::engine
