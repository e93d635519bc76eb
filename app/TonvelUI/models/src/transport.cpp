// Loading the program into the shared engine, the transport, and the
// ticker that copies the engine's position, meters and statistics.

#include "tonvel_ui/models/transport.hpp"

#include <QPointer>
#include <cmath>

#include "assign.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/compiler_port.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/document_project.hpp"

namespace tonvel_ui::models {

Transport::Transport(DocumentModel& model) : model_(model), last_tick_(model.scheduler().now()) {}

bool Transport::owns_engine() const { return model_.audio().owner() == &model_; }

void Transport::load_into_engine(std::int64_t rev, std::function<void(std::optional<std::string>)> done) {
  AudioPort& audio = model_.audio();
  if (DocumentModel* other = audio.owner(); other && other != &model_) other->transport().lost_engine();
  // Owner before the load: a model whose load fails still holds the engine.
  audio.set_owner(&model_);
  model_.compiler().load(audio.engine_handle(), [this, rev, done](CompilerPort::LoadAnswer loaded) {
    if (!loaded) return done(loaded.error().description());
    detail::assign(this, loaded_revision_, rev, &Transport::loadedRevisionChanged);
    apply_loop();
    send_metronome(model_.project().studio().metronome);
    done(std::nullopt);
  });
}

void Transport::apply_loop() {
  const auto& s = model_.project().studio();
  if (s.loop_enabled && s.loop_start && s.loop_end && *s.loop_start < *s.loop_end) {
    model_.audio().engine().set_loop(true, *s.loop_start, *s.loop_end);
  } else {
    model_.audio().engine().set_loop(false, 0, 0);
  }
}

void Transport::send_metronome(bool on) { model_.audio().engine().set_metronome(on, kMetronomeGainDb, 0); }

void Transport::start_output() {
  AudioPort& audio = model_.audio();
  if (audio.device_enabled() && !audio.output_running()) audio.ensure_running();
}

void Transport::play(std::function<void()> done) {
  auto finish = [done] {
    if (done) done();
  };
  const std::uint64_t generation = transport_generation_;
  // A stop() or pause() while play() waited wins.
  auto superseded = [this, generation] { return transport_generation_ != generation; };
  CompileCycle* cycle = &model_.compile_cycle();

  auto start = [this, finish, cycle] {
    start_output();
    const auto& s = model_.project().studio();
    if (position_ >= cycle->timeline()->duration_sec + kEndMargin && !s.loop_enabled) model_.audio().engine().seek(0);
    model_.audio().engine().play();
    detail::assign(this, is_playing_, true, &Transport::isPlayingChanged);
    cycle->set_run_state(RunState::playing());
    start_ticker();
    finish();
  };
  auto load_then_start = [this, finish, superseded, start, cycle] {
    if (!cycle->timeline()) return finish();
    if (owns_engine() && loaded_revision_ == cycle->compiled_revision()) return start();
    load_into_engine(cycle->compiled_revision(), [finish, superseded, start, cycle](std::optional<std::string> error) {
      if (superseded()) return finish();
      if (error) {
        cycle->set_last_error(error);
        cycle->set_run_state(RunState::failed());
        return finish();
      }
      start();
    });
  };
  if (cycle->is_stale() || !cycle->timeline()) {
    cycle->compile(false, [finish, superseded, load_then_start](bool ok) {
      if (!ok || superseded()) return finish();
      load_then_start();
    });
    return;
  }
  load_then_start();
}

void Transport::leave_playing() {
  detail::assign(this, is_playing_, false, &Transport::isPlayingChanged);
  CompileCycle& cycle = model_.compile_cycle();
  if (cycle.run_state().is(RunState::Kind::Playing)) {
    cycle.set_run_state(cycle.last_compile_succeeded() ? RunState::ready() : RunState::failed());
  }
}

void Transport::pause() {
  ++transport_generation_;
  if (!owns_engine()) return;
  model_.audio().engine().pause();
  detail::assign(this, is_playing_, false, &Transport::isPlayingChanged);
  CompileCycle& cycle = model_.compile_cycle();
  if (cycle.run_state().is(RunState::Kind::Playing)) cycle.set_run_state(RunState::ready());
}

void Transport::stop() {
  ++transport_generation_;
  if (!owns_engine()) {
    detail::assign(this, position_, 0.0, &Transport::positionChanged);
    return;
  }
  model_.audio().engine().stop();
  model_.audio().engine().all_notes_off();
  const auto& s = model_.project().studio();
  detail::assign(this, position_, s.loop_enabled && s.loop_start ? *s.loop_start : 0.0, &Transport::positionChanged);
  leave_playing();
}

void Transport::toggle_play(std::function<void()> done) {
  if (is_playing_) {
    pause();
    if (done) done();
    return;
  }
  play(std::move(done));
}

void Transport::seek(double seconds) {
  const double target = std::isnan(seconds) || seconds < 0 ? 0.0 : seconds;
  detail::assign(this, position_, target, &Transport::positionChanged);
  if (owns_engine()) model_.audio().engine().seek(target);
}

void Transport::start_ticker() {
  if (ticker_) return;
  last_tick_ = model_.scheduler().now();
  QPointer<Transport> self(this);
  ticker_ = model_.scheduler().every(kTickInterval, [self] {
    if (self) self->tick();
  });
}

void Transport::tick() {
  if (!owns_engine()) return stop_ticker();
  const double now = model_.scheduler().now();
  const double dt = now - last_tick_;
  last_tick_ = now;
  EngineHandle& engine = model_.audio().engine();
  const bool engine_playing = engine.state() == TransportState::playing;
  if (engine_playing || is_playing_) detail::assign(this, position_, engine.position(), &Transport::positionChanged);
  if (!engine_playing && is_playing_) {
    // The engine stopped on its own: the end of the piece, or a pause from
    // elsewhere.
    detail::assign(this, is_playing_, false, &Transport::isPlayingChanged);
    CompileCycle& cycle = model_.compile_cycle();
    if (cycle.run_state().is(RunState::Kind::Playing)) cycle.set_run_state(RunState::ready());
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
  if (--stats_countdown_ <= 0) {
    stats_countdown_ = kStatsPeriod;
    engine_stats_ = engine.statistics();
    emit engineStatsChanged();
  }
  if (!is_playing_ && silent && engine_stats_.active_voices == 0) stop_ticker();
}

void Transport::engine_was_borrowed() {
  if (is_playing_) model_.audio().engine().stop();
  detail::assign(this, loaded_revision_, std::int64_t{-1}, &Transport::loadedRevisionChanged);
  leave_playing();
}

void Transport::lost_engine() {
  detail::assign(this, loaded_revision_, std::int64_t{-1}, &Transport::loadedRevisionChanged);
  leave_playing();
  stop_ticker();
  if (!meters_.empty()) {
    meters_.clear();
    emit metersChanged();
  }
}

void Transport::engine_was_replaced(std::function<void()> done) {
  auto finish = [done] {
    if (done) done();
  };
  CompileCycle* cycle = &model_.compile_cycle();
  if (!owns_engine() || !cycle->timeline()) return finish();
  const bool was_playing = is_playing_;
  load_into_engine(cycle->compiled_revision(), [this, was_playing, finish, cycle](std::optional<std::string> error) {
    if (error) {
      // The reload failed: the new engine has no program to play.
      cycle->set_last_error(error);
      detail::assign(this, is_playing_, false, &Transport::isPlayingChanged);
      cycle->set_run_state(RunState::failed());
      return finish();
    }
    if (was_playing) model_.audio().engine().play();
    finish();
  });
}

void Transport::release_engine() {
  if (!owns_engine()) return;
  model_.audio().engine().stop();
  model_.audio().engine().all_notes_off();
  model_.audio().set_owner(nullptr);
}

}  // namespace tonvel_ui::models

// Compiled here, not in the target's shared moc unit, so that a change to
// this header rebuilds only what includes it.
#include "tonvel_ui/models/moc_transport.cpp"
