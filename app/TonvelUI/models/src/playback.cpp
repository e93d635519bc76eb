// Loading the program into the shared engine, the transport, and the
// ticker that copies the engine's position, meters and statistics.

#include <algorithm>
#include <cmath>

#include "await_future.hpp"
#include "tonvel_ui/models/document_model.hpp"

namespace tonvel_ui::models {

// The model owns the engine while audio_.owner() points at it.
bool DocumentModel::owns_engine() const { return audio_.owner() == this; }

void DocumentModel::load_into_engine(std::int64_t rev, std::function<void(std::optional<std::string>)> done) {
  // The previous owner is told it lost the engine before ownership moves.
  if (DocumentModel* other = audio_.owner(); other && other != this) other->lost_engine();
  // Owner before the load: a model whose load fails still holds the engine.
  audio_.set_owner(this);
  detail::await_on(waiter_, this, audio_.load_program(*compiler_),
                   [this, rev, done](std::expected<void, tonvel_bridge::TonvelError> loaded) {
                     // On success the loaded revision is recorded, and the loop and metronome are
                     // set again for the program now in the engine.
                     if (!loaded) return done(loaded.error().description());
                     assign(loaded_revision_, rev, &DocumentModel::loadedRevisionChanged);
                     apply_loop();
                     audio_.engine().set_metronome(bundle_.studio.metronome, kMetronomeGainDb, 0);
                     done(std::nullopt);
                   });
}

void DocumentModel::apply_loop() {
  const auto& s = bundle_.studio;
  // The loop is used only when it is enabled with both bounds set and start below end: start 4 and
  // end 4 turn it off.
  if (s.loop_enabled && s.loop_start && s.loop_end && *s.loop_start < *s.loop_end) {
    audio_.engine().set_loop(true, *s.loop_start, *s.loop_end);
  } else {
    audio_.engine().set_loop(false, 0, 0);
  }
}

void DocumentModel::start_output() {
  if (audio_.device_enabled() && !audio_.output_running()) audio_.ensure_running();
}

void DocumentModel::play(std::function<void()> done) {
  auto finish = [done] {
    if (done) done();
  };
  // The generation is taken now; pause() and stop() raise it, so superseded() turns true.
  const std::uint64_t generation = transport_generation_;
  // A stop() or pause() while play() waited wins.
  auto superseded = [this, generation] { return transport_generation_ != generation; };

  auto start = [this, finish] {
    start_output();
    const auto& s = bundle_.studio;
    // At or past the end plus the margin, and not looping, play starts again from 0.
    if (position_ >= timeline_->duration_sec + kEndMargin && !s.loop_enabled) audio_.engine().seek(0);
    audio_.engine().play();
    assign(is_playing_, true, &DocumentModel::isPlayingChanged);
    assign(run_state_, RunState::playing(), &DocumentModel::runStateChanged);
    start_ticker();
    finish();
  };
  auto load_then_start = [this, finish, superseded, start] {
    if (!timeline_) return finish();
    // Loading is skipped when this model's engine already holds the compiled revision.
    if (owns_engine() && loaded_revision_ == compiled_revision_) return start();
    load_into_engine(compiled_revision_, [this, finish, superseded, start](std::optional<std::string> error) {
      if (superseded()) return finish();
      if (error) {
        assign(last_error_, error, &DocumentModel::lastErrorChanged);
        assign(run_state_, RunState::failed(), &DocumentModel::runStateChanged);
        return finish();
      }
      start();
    });
  };
  // A stale program or missing timeline is compiled first.
  if (is_stale() || !timeline_) {
    compile(false, [finish, superseded, load_then_start](bool ok) {
      // A failed compile or a superseded play ends without starting.
      if (!ok || superseded()) return finish();
      load_then_start();
    });
    return;
  }
  load_then_start();
}

void DocumentModel::leave_playing() {
  assign(is_playing_, false, &DocumentModel::isPlayingChanged);
  // Only the Playing state changes, to ready or failed after the last compile.
  if (run_state_.is(RunState::Kind::Playing)) {
    assign(run_state_, last_compile_succeeded_ ? RunState::ready() : RunState::failed(),
           &DocumentModel::runStateChanged);
  }
}

void DocumentModel::pause() {
  ++transport_generation_;
  // The generation rises even without the engine, so a play still waiting is cancelled.
  if (!owns_engine()) return;
  audio_.engine().pause();
  assign(is_playing_, false, &DocumentModel::isPlayingChanged);
  if (run_state_.is(RunState::Kind::Playing)) assign(run_state_, RunState::ready(), &DocumentModel::runStateChanged);
}

void DocumentModel::stop() {
  ++transport_generation_;
  // Without the engine, only the shown position goes back to 0.
  if (!owns_engine()) {
    assign(position_, 0.0, &DocumentModel::positionChanged);
    return;
  }
  audio_.engine().stop();
  audio_.engine().all_notes_off();
  const auto& s = bundle_.studio;
  // Stop returns to the loop start when looping with a start set, else to 0.
  assign(position_, s.loop_enabled && s.loop_start ? *s.loop_start : 0.0, &DocumentModel::positionChanged);
  leave_playing();
}

void DocumentModel::toggle_play(std::function<void()> done) {
  if (is_playing_) {
    pause();
    if (done) done();
    return;
  }
  play(std::move(done));
}

void DocumentModel::seek(double seconds) {
  // NaN and negative times become 0.
  const double target = std::isnan(seconds) || seconds < 0 ? 0.0 : seconds;
  assign(position_, target, &DocumentModel::positionChanged);
  if (owns_engine()) audio_.engine().seek(target);
}

void DocumentModel::start_ticker() {
  // At most one ticker runs.
  if (ticker_) return;
  last_tick_ = scheduler_.now();
  QPointer<DocumentModel> self(this);
  ticker_ = scheduler_.every(kTickInterval, [self] {
    if (self) self->tick();
  });
}

void DocumentModel::tick() {
  if (!owns_engine()) return stop_ticker();
  const double now = scheduler_.now();
  // The time since the last tick feeds meter_step, so meter updates follow elapsed time.
  const double dt = now - last_tick_;
  last_tick_ = now;
  EngineHandle& engine = audio_.engine();
  const bool engine_playing = engine.state() == TransportState::playing;
  if (engine_playing || is_playing_) assign(position_, engine.position(), &DocumentModel::positionChanged);
  // The engine stopped on its own, so the model leaves playing too.
  if (!engine_playing && is_playing_) {
    assign(is_playing_, false, &DocumentModel::isPlayingChanged);
    if (run_state_.is(RunState::Kind::Playing)) assign(run_state_, RunState::ready(), &DocumentModel::runStateChanged);
  }
  const std::vector<MeterReading> readings = engine.meters();
  bool silent = true;
  if (!readings.empty()) {
    const double step = tonvel_design::core::meter_step(dt);
    for (const MeterReading& m : readings) {
      tonvel_design::core::MeterLevel& level = meters_[m.strip];
      level.update({m.peak_left, m.peak_right, m.rms_left, m.rms_right}, step);
      if (!level.silent()) silent = false;
    }
    emit metersChanged();
  }
  // Statistics are read once every kStatsPeriod ticks.
  if (--stats_countdown_ <= 0) {
    stats_countdown_ = kStatsPeriod;
    engine_stats_ = engine.statistics();
    emit engineStatsChanged();
  }
  // The ticker stops once not playing, all meters are silent and no voices are active; no readings
  // count as silent.
  if (!is_playing_ && silent && engine_stats_.active_voices == 0) stop_ticker();
}

void DocumentModel::engine_was_borrowed() {
  if (is_playing_) audio_.engine().stop();
  // -1 marks no revision loaded, so the next play reloads.
  assign(loaded_revision_, std::int64_t{-1}, &DocumentModel::loadedRevisionChanged);
  leave_playing();
}

void DocumentModel::lost_engine() {
  assign(loaded_revision_, std::int64_t{-1}, &DocumentModel::loadedRevisionChanged);
  leave_playing();
  stop_ticker();
  if (!meters_.empty()) {
    meters_.clear();
    emit metersChanged();
  }
}

void DocumentModel::engine_was_replaced(std::function<void()> done) {
  auto finish = [done] {
    if (done) done();
  };
  // Nothing to reload without the engine or a timeline.
  if (!owns_engine() || !timeline_) return finish();
  const bool was_playing = is_playing_;
  load_into_engine(compiled_revision_, [this, was_playing, finish](std::optional<std::string> error) {
    if (error) {
      // The reload failed: the new engine has no program to play.
      assign(last_error_, error, &DocumentModel::lastErrorChanged);
      assign(is_playing_, false, &DocumentModel::isPlayingChanged);
      assign(run_state_, RunState::failed(), &DocumentModel::runStateChanged);
      return finish();
    }
    // Playback resumes on the new engine if it was playing.
    if (was_playing) audio_.engine().play();
    finish();
  });
}

}  // namespace tonvel_ui::models
