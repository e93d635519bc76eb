// The audio thread's half of the engine: one chunk of at most 64 frames at a
// time, cut so that events, automation points, metronome beats and the loop
// end fall on chunk starts; crossfades between programs; the metronome and
// count-in click; the output stage and the published state. Nothing here
// locks, allocates or frees; only an offline render's runs of chunks wait
// for the render's node threads.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <tuple>

#include "engine/denormals.hpp"
#include "tonvel_runtime/plan/node_threads.hpp"
#include "tonvel_runtime/plan/prepared_program.hpp"
#include "tonvel_runtime/engine/engine.hpp"

namespace tonvel_runtime::engine {

namespace {

// Click pitches in Hz: higher on the first beat of a bar.
constexpr double kDownbeatHz = 1760.0;
constexpr double kBeatHz = 1175.0;
// The click decays by 1/e every 12 ms.
constexpr double kClickDecaySeconds = 0.012;
// A click stops sounding below this amplitude.
constexpr double kClickFloor = 1e-5;
// 64 turns: the phase is wrapped above this to keep its precision.
constexpr double kClickPhaseWrap = 402.12387;
// The master meter's mean squares are smoothed over 300 ms.
constexpr double kMeterSeconds = 0.3;
// Mean squares below this are stored as 0.
constexpr float kMeanSquareFloor = 1e-20f;
// The swap fade lies between these lengths in seconds, and is at least one
// chunk long in samples.
constexpr float kMinFadeSeconds = 0.001f;
constexpr float kMaxFadeSeconds = 1.0f;

}  // namespace

Processor::Processor(const EngineConfig& config, std::shared_ptr<shared::Shared> shared,
                     spsc::Consumer<Command> commands, spsc::Producer<ProgramPtr> retired)
    : shared_(std::move(shared)),
      commands_(std::move(commands)),
      retired_(std::move(retired)),
      clip_output_(config.clip_output),
      measure_timing_(config.measure_timing),
      meters_(config.meters),
      sample_rate_(config.sample_rate) {
  const std::size_t run = std::max<std::size_t>(config.run_chunks, 1);
  run_audio_.resize(run);
  run_.resize(2 * run);
  plans_.resize(2 * run);
  const float fade = std::isnan(config.swap_fade_seconds)
                         ? kMinFadeSeconds
                         : std::clamp(config.swap_fade_seconds, kMinFadeSeconds, kMaxFadeSeconds);
  fade_length_ = std::max<std::uint64_t>(
      static_cast<std::uint64_t>(std::floor(fade * static_cast<float>(sample_rate_))),
      plan::kBlockFrames);
}

void Processor::process(std::span<float> left, std::span<float> right) {
  FlushDenormals flush;
  const auto start = measure_timing_ ? std::chrono::steady_clock::now()
                                     : std::chrono::steady_clock::time_point{};
  const std::size_t n = std::min(left.size(), right.size());
  std::size_t written = 0;
  while (written < n) {
    if (read_position_ == chunk_length_) render_chunk();
    const std::size_t k =
        std::min<std::size_t>(n - written, static_cast<std::size_t>(chunk_length_ - read_position_));
    std::copy_n(chunk_.left + read_position_, k, left.begin() + written);
    std::copy_n(chunk_.right + read_position_, k, right.begin() + written);
    read_position_ += k;
    written += k;
  }
  if (measure_timing_) {
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
    shared_->record_callback(static_cast<std::uint64_t>(std::max<std::int64_t>(ns, 0)), n);
  }
}

Processor::Slices Processor::process_chunk() {
  FlushDenormals flush;
  render_chunk();
  read_position_ = chunk_length_;
  const auto n = static_cast<std::size_t>(chunk_length_);
  return {{chunk_.left, n}, {chunk_.right, n}};
}

std::optional<Processor::Slices> Processor::stem_chunk(std::size_t stem) const {
  if (!current_ || stem >= current_->stems.size()) return std::nullopt;
  return current_->stem_chunk(stem, chunk_length_);
}

Processor::~Processor() {
  // A run started ahead renders into the program: it must be over first.
  drop_ahead();
}

void Processor::drop_ahead() {
  if (!ahead_) return;
  if (current_ && current_->node_threads) current_->node_threads->finish();
  ahead_.reset();
}

std::size_t Processor::process_chunks(std::size_t most, std::uint64_t stop_at) {
  FlushDenormals flush;
  if (ahead_) {
    // The run started ahead comes out first; commands wait for it.
    const StartedRun run = *ahead_;
    ahead_.reset();
    start_ahead(run, most, stop_at);
    return finish_run(run);
  }
  take_commands();
  const std::size_t room = run_room(most);
  if (plain_run(room)) {
    const StartedRun run = start_run(room, stop_at, 0);
    start_ahead(run, most, stop_at);
    return finish_run(run);
  }
  render_chunk();
  read_position_ = chunk_length_;
  std::copy_n(chunk_.left, chunk_length_, run_audio_[0].left);
  std::copy_n(chunk_.right, chunk_length_, run_audio_[0].right);
  run_first_ = 0;
  run_[0] = RunChunk{chunk_length_, 0, shared_->active_voices()};
  return 1;
}

std::size_t Processor::run_room(std::size_t most) const {
  plan::NodeThreads* threads = current_ ? current_->node_threads : nullptr;
  return std::min({most, run_audio_.size(), threads ? threads->run_blocks() : 1});
}

bool Processor::plain_run(std::size_t room) const {
  // A run plans its chunks before rendering them: only what the plan alone
  // decides may be in force (no fade between programs, loop, click or
  // count-in, no tapped node writing to the scope ring).
  return room > 1 && !outgoing_ && !loop_.enabled && !metronome_on_ && !(click_.amplitude > kClickFloor) &&
         transport_ != shared::Transport::CountingIn && !current_->tap_node;
}

void Processor::start_ahead(const StartedRun& after, std::size_t most, std::uint64_t stop_at) {
  // A command, or the caller's answer to the transport reaching stop_at,
  // could change the next run: it starts only when neither can come first.
  if (after.stopped || !commands_.empty()) return;
  const std::size_t room = run_room(most);
  if (!plain_run(room)) return;
  ahead_ = start_run(room, stop_at, after.first == 0 ? run_audio_.size() : 0);
}

Processor::Slices Processor::run_chunk(std::size_t k) const {
  const RunChunk& chunk = run_[run_first_ + k];
  const auto n = static_cast<std::size_t>(chunk.frames);
  return {{run_audio_[k].left, n}, {run_audio_[k].right, n}};
}

std::optional<Processor::Slices> Processor::run_stem_chunk(std::size_t stem, std::size_t k) const {
  if (!current_ || stem >= current_->stems.size()) return std::nullopt;
  const RunChunk& chunk = run_[run_first_ + k];
  return current_->stem_chunk(stem, chunk.frames, chunk.slot);
}

Processor::StartedRun Processor::start_run(std::size_t most, std::uint64_t stop_at, std::size_t first) {
  plan::PreparedProgram& program = *current_;
  // The chunks as render_chunk would cut them, each block's events taken
  // from the program's cursor in turn.
  StartedRun run{.first = first};
  while (run.count < most) {
    const std::uint64_t n = chunk_length();
    const bool playing = transport_ == shared::Transport::Playing;
    plan::BlockPlan& block = plans_[first + run.count];
    block = plan::BlockPlan{.position = position_, .frames = n, .playing = playing, .chain_duties = true};
    std::tie(block.events_begin, block.events_end) =
        playing ? program.due_events(position_) : std::pair{program.event_cursor, program.event_cursor};
    run_[first + run.count] = RunChunk{n, 0, 0};
    ++run.count;
    if (playing) position_ += n;
    total_frames_ += n;
    if (playing && position_ >= stop_at) {
      run.stopped = true;
      break;
    }
  }
  const std::size_t slot = program.node_threads->start(program, {plans_.data() + first, run.count}, *shared_);
  for (std::size_t k = 0; k < run.count; ++k) run_[first + k].slot = slot + k;
  return run;
}

std::size_t Processor::finish_run(const StartedRun& run) {
  plan::PreparedProgram& program = *current_;
  const std::uint64_t scrubbed = program.node_threads->finish();
  if (scrubbed != 0) shared_->add_scrubbed(scrubbed);
  for (std::size_t k = 0; k < run.count; ++k) {
    RunChunk& chunk = run_[run.first + k];
    const auto [l, r] = program.output(chunk.frames, chunk.slot);
    std::copy(l.begin(), l.end(), chunk_.left);
    std::copy(r.begin(), r.end(), chunk_.right);
    chunk_length_ = chunk.frames;
    output_stage();
    std::copy_n(chunk_.left, chunk_length_, run_audio_[k].left);
    std::copy_n(chunk_.right, chunk_length_, run_audio_[k].right);
    chunk.voices = program.node_threads->voices_after(k);
  }
  read_position_ = chunk_length_;
  run_first_ = run.first;
  publish(run_[run.first + run.count - 1].voices);
  return run.count;
}

void Processor::take_commands() {
  while (auto command = commands_.pop()) {
    std::visit([this](auto& c) { on(c); }, *command);
  }
}

void Processor::render_chunk() {
  drop_ahead();
  take_commands();
  const std::uint64_t n = chunk_length();
  const bool playing = transport_ == shared::Transport::Playing;
  if (current_) {
    current_->render(position_, n, playing, *shared_);
    auto [l, r] = current_->output(n);
    std::copy(l.begin(), l.end(), chunk_.left);
    std::copy(r.begin(), r.end(), chunk_.right);
  } else {
    std::fill_n(chunk_.left, n, 0.0f);
    std::fill_n(chunk_.right, n, 0.0f);
  }
  if (outgoing_) {
    outgoing_->render(position_, n, playing, *shared_);
    auto [l, r] = outgoing_->output(n);
    // Constant-power crossfade: the new program rises on a sine quarter,
    // the old one falls on a cosine quarter.
    for (std::uint64_t k = 0; k < n; ++k) {
      const double share = std::min(static_cast<double>(fade_position_ + 1 + k) /
                                        static_cast<double>(fade_length_),
                                    1.0);
      const double x = share * std::numbers::pi / 2.0;
      const double in = std::sin(x);
      const double out = std::cos(x);
      chunk_.left[k] = static_cast<float>(in * chunk_.left[k] + out * l[k]);
      chunk_.right[k] = static_cast<float>(in * chunk_.right[k] + out * r[k]);
    }
    fade_position_ += n;
    if (fade_position_ >= fade_length_) {
      retire(std::move(outgoing_));
      if (parked_) start_swap(std::move(parked_));
    }
  }
  chunk_length_ = n;
  add_click();
  output_stage();
  advance();
}

std::uint64_t Processor::chunk_length() {
  std::uint64_t n = plan::kBlockFrames - total_frames_ % plan::kBlockFrames;
  const auto cut_at = [&](std::uint64_t at) {
    if (at > position_) n = std::min(n, at - position_);
  };
  const auto cut_at_program = [&](plan::PreparedProgram& p) {
    const auto next_event = std::upper_bound(
        p.events.begin() + static_cast<std::ptrdiff_t>(p.event_cursor), p.events.end(), position_,
        [](std::uint64_t pos, const plan::ScheduledEvent& e) { return pos < e.time; });
    if (next_event != p.events.end()) cut_at(next_event->time);
    while (p.breakpoint_cursor < p.breakpoints.size() &&
           p.breakpoints[p.breakpoint_cursor] <= position_) {
      ++p.breakpoint_cursor;
    }
    if (p.breakpoint_cursor < p.breakpoints.size()) cut_at(p.breakpoints[p.breakpoint_cursor]);
  };
  if (transport_ == shared::Transport::Playing) {
    if (current_) {
      cut_at_program(*current_);
      if (metronome_on_) {
        const auto& grid = current_->beat_grid;
        auto beat = std::lower_bound(
            grid.begin(), grid.end(), position_,
            [](const plan::Beat& b, std::uint64_t pos) { return b.sample < pos; });
        if (beat != grid.end() && beat->sample == position_) {
          start_click(beat->downbeat);
          ++beat;
        }
        if (beat != grid.end()) cut_at(beat->sample);
      }
    }
    if (outgoing_) cut_at_program(*outgoing_);
    if (loop_.enabled && position_ < loop_.end) cut_at(loop_.end);
  } else if (transport_ == shared::Transport::CountingIn) {
    const std::uint64_t into_beat = count_in_done_ % samples_per_beat_;
    if (into_beat == 0) {
      start_click((count_in_done_ / samples_per_beat_) % beats_per_bar_ == 0);
    }
    n = std::min({n, samples_per_beat_ - into_beat, count_in_left_});
  }
  return std::max<std::uint64_t>(n, 1);
}

void Processor::start_click(bool downbeat) {
  const double rate = static_cast<double>(sample_rate_);
  click_.phase = 0.0;
  click_.amplitude = metronome_gain_;
  click_.decay = std::exp(-1.0 / (kClickDecaySeconds * rate));
  click_.increment = 2.0 * std::numbers::pi * (downbeat ? kDownbeatHz : kBeatHz) / rate;
}

void Processor::add_click() {
  if (!(click_.amplitude > kClickFloor)) return;
  for (std::uint64_t k = 0; k < chunk_length_; ++k) {
    const auto s = static_cast<float>(std::sin(click_.phase) * click_.amplitude);
    chunk_.left[k] += s;
    chunk_.right[k] += s;
    click_.phase += click_.increment;
    click_.amplitude *= click_.decay;
  }
  if (click_.phase > kClickPhaseWrap) click_.phase = std::fmod(click_.phase, 2.0 * std::numbers::pi);
}

void Processor::output_stage() {
  const std::uint64_t n = chunk_length_;
  std::uint64_t scrubbed = 0;
  if (!meters_) {
    for (std::uint64_t k = 0; k < n; ++k) {
      float& l = chunk_.left[k];
      float& r = chunk_.right[k];
      if (!std::isfinite(l)) l = 0.0f, ++scrubbed;
      if (!std::isfinite(r)) r = 0.0f, ++scrubbed;
      if (clip_output_) {
        l = std::clamp(l, -1.0f, 1.0f);
        r = std::clamp(r, -1.0f, 1.0f);
      }
    }
    if (scrubbed > 0) shared_->add_scrubbed(scrubbed);
    return;
  }
  std::uint32_t clips = 0;
  float peak_left = 0.0f;
  float peak_right = 0.0f;
  double sum_left = 0.0;
  double sum_right = 0.0;
  for (std::uint64_t k = 0; k < n; ++k) {
    float& l = chunk_.left[k];
    float& r = chunk_.right[k];
    if (!std::isfinite(l)) l = 0.0f, ++scrubbed;
    if (!std::isfinite(r)) r = 0.0f, ++scrubbed;
    // A frame clips when the mix reached full scale, clamped or not; the
    // peaks and levels are those of what leaves the engine.
    if (std::max(std::fabs(l), std::fabs(r)) >= 1.0f) ++clips;
    if (clip_output_) {
      l = std::clamp(l, -1.0f, 1.0f);
      r = std::clamp(r, -1.0f, 1.0f);
    }
    peak_left = std::max(peak_left, std::fabs(l));
    peak_right = std::max(peak_right, std::fabs(r));
    sum_left += static_cast<double>(l) * l;
    sum_right += static_cast<double>(r) * r;
  }
  if (scrubbed > 0) shared_->add_scrubbed(scrubbed);
  const double frames = static_cast<double>(n);
  const double keep = std::exp(-frames / (kMeterSeconds * static_cast<double>(sample_rate_)));
  const auto smooth = [&](float m, double sum) {
    const auto v = static_cast<float>(m * keep + (sum / frames) * (1.0 - keep));
    return v < kMeanSquareFloor ? 0.0f : v;
  };
  mean_square_left_ = smooth(mean_square_left_, sum_left);
  mean_square_right_ = smooth(mean_square_right_, sum_right);
  shared_->update_meter(shared::kMasterMeter, peak_left, peak_right, mean_square_left_,
                        mean_square_right_, clips);
  const auto count = static_cast<std::size_t>(n);
  shared_->scope.append({chunk_.left, count}, {chunk_.right, count});
  if (!current_ || !current_->tap_node) {
    shared_->tap.append({chunk_.left, count}, {chunk_.right, count});
  }
}

void Processor::advance() {
  const std::uint64_t n = chunk_length_;
  if (transport_ == shared::Transport::Playing) {
    position_ += n;
    if (loop_.enabled && position_ == loop_.end) {
      position_ = loop_.start;
      for (plan::PreparedProgram* p : {current_.get(), outgoing_.get()}) {
        if (!p) continue;
        all_notes_off(p);
        p->locate(position_);
      }
    }
  } else if (transport_ == shared::Transport::CountingIn) {
    count_in_done_ += n;
    count_in_left_ -= std::min(count_in_left_, n);
    if (count_in_left_ == 0) transport_ = shared::Transport::Playing;
  }
  total_frames_ += n;
  read_position_ = 0;
  std::uint32_t voices = 0;
  if (current_) {
    for (const plan::InstrumentEntry& entry : current_->instrument_index) {
      if (auto* in = std::get_if<plan::InstrumentExec>(&current_->nodes[entry.node].exec)) {
        voices += static_cast<std::uint32_t>(in->instrument->active_voices());
      }
    }
  }
  publish(voices);
}

void Processor::publish(std::uint32_t voices) {
  shared_->set_position(position_);
  shared_->set_transport(transport_);
  shared_->set_active_voices(voices);
}

void Processor::retire(ProgramPtr program) {
  if (!program) return;
  // The controller keeps at most 8 programs outstanding and the ring has 16
  // slots, so this cannot fail; should it ever, the program is let go
  // without being freed rather than freed on the audio thread.
  if (auto pushed = retired_.push(std::move(program)); !pushed) {
    (void)pushed.error().release();
  }
}

void Processor::fade_out_current() {
  // The tap follows the current program: a program fading out would
  // otherwise write its tapped node into the tap ring beside the new one.
  current_->tap_node.reset();
  outgoing_ = std::move(current_);
  fade_position_ = 0;
}

void Processor::start_swap(ProgramPtr program) {
  resolve_tap(*program);
  if (current_) {
    for (plan::StripState& strip : program->strips) {
      for (const plan::StripState& old : current_->strips) {
        if (!old.strip.same(strip.strip)) continue;
        strip.live_gain_db = old.live_gain_db;
        strip.live_pan = old.live_pan;
        strip.mute_override = old.mute_override;
        strip.solo_override = old.solo_override;
        break;
      }
    }
    program->recompute_any_solo();
    if (transport_ == shared::Transport::Playing) {
      program->locate_chasing(position_);
    } else {
      program->locate(position_);
    }
    fade_out_current();
  } else {
    program->locate(position_);
  }
  shared_->set_end_samples(program->end_samples);
  current_ = std::move(program);
}

}  // namespace tonvel_runtime::engine
