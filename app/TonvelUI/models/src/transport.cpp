// Loading the program into the shared engine, the transport, and the
// ticker that copies the engine's position, meters and statistics.

#include "tonvel_ui/models/transport.hpp"

#include <QPointer>
#include <cmath>

#include "assign.hpp"
#include "tonvel_base/saturate.hpp"
#include "tonvel_ui/models/compiler_port.hpp"
#include "tonvel_ui/models/document_project.hpp"

namespace tonvel_ui::models {

Transport::Transport(DocumentModel* window, AudioPort& audio, Scheduler& scheduler, CompilerPort& compiler,
                     const DocumentProject& project, CompileCycle& cycle)
    : window_(window),
      audio_(audio),
      scheduler_(scheduler),
      compiler_(compiler),
      project_(project),
      cycle_(cycle),
      last_tick_(scheduler.now()) {}

Transport::~Transport() { audio_.lender().forget(*this); }

bool Transport::owns_engine() const { return audio_.lender().holds(*this); }

EngineHandle* Transport::owned_engine() { return owns_engine() ? &audio_.engine() : nullptr; }

void Transport::load_program(std::int64_t rev, std::function<void(std::optional<std::string>)> done) {
  // Holder before the load: a window whose load fails still holds the
  // engine.
  audio_.lender().borrow(*this);
  compiler_.load(audio_.engine_handle(), [this, rev, done](CompilerPort::LoadAnswer loaded) {
    if (!loaded) return done(loaded.error().description());
    detail::assign(this, loaded_revision_, rev, &Transport::loadedRevisionChanged);
    sync_loop();
    sync_metronome();
    done(std::nullopt);
  });
}

bool Transport::loops() const {
  const auto& s = project_.studio();
  return s.loop_enabled && s.loop_start && s.loop_end && *s.loop_start < *s.loop_end;
}

bool Transport::loop_returns() const { return loops() && position_ < *project_.studio().loop_end; }

void Transport::sync_loop() {
  if (!owns_engine()) return;
  const auto& s = project_.studio();
  if (loops()) {
    audio_.engine().set_loop(true, *s.loop_start, *s.loop_end);
  } else {
    audio_.engine().set_loop(false, 0, 0);
  }
}

void Transport::sync_metronome() {
  if (owns_engine()) audio_.engine().set_metronome(project_.studio().metronome, kMetronomeGainDb, 0);
}

void Transport::start_output() {
  if (audio_.device_enabled() && !audio_.output_running()) audio_.ensure_running();
}

void Transport::play(std::function<void()> done) {
  auto finish = [done] {
    if (done) done();
  };
  const std::uint64_t generation = transport_generation_;
  // A stop() or pause() while play() waited wins.
  auto superseded = [this, generation] { return transport_generation_ != generation; };
  CompileCycle* cycle = &cycle_;

  auto start = [this, finish, cycle] {
    start_output();
    // Past the end without a loop the piece starts again from the top. A
    // loop the engine does not play (its range is empty) counts as none,
    // or play would resume in the silence after the end and stop again.
    if (position_ >= cycle->timeline()->duration_sec + kEndMargin && !loops()) audio_.engine().seek(0);
    piece_end_.restart();
    audio_.engine().play();
    detail::assign(this, is_playing_, true, &Transport::isPlayingChanged);
    cycle->playback_started();
    start_ticker();
    finish();
  };
  auto load_then_start = [this, finish, superseded, start, cycle] {
    if (!cycle->timeline()) return finish();
    if (owns_engine() && loaded_revision_ == cycle->compiled_revision()) return start();
    load_program(cycle->compiled_revision(), [finish, superseded, start, cycle](std::optional<std::string> error) {
      if (superseded()) return finish();
      if (error) {
        cycle->playback_failed(std::move(*error));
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
  cycle_.playback_stopped();
}

void Transport::pause() {
  ++transport_generation_;
  if (!owns_engine()) return;
  audio_.engine().pause();
  detail::assign(this, is_playing_, false, &Transport::isPlayingChanged);
  cycle_.playback_paused();
}

void Transport::stop() {
  ++transport_generation_;
  if (!owns_engine()) {
    detail::assign(this, position_, 0.0, &Transport::positionChanged);
    return;
  }
  audio_.engine().stop();
  audio_.engine().all_notes_off();
  const auto& s = project_.studio();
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
  piece_end_.restart();
  if (owns_engine()) audio_.engine().seek(target);
}

void Transport::start_ticker() {
  if (ticker_) return;
  last_tick_ = scheduler_.now();
  QPointer<Transport> self(this);
  ticker_ = scheduler_.every(kTickInterval, [self] {
    if (self) self->tick();
  });
}

namespace {

// The largest sample of the mix since the meters were last read; 0 when the
// engine reports no master meter.
double loudest_output(const std::vector<MeterReading>& readings) {
  for (const MeterReading& m : readings) {
    if (m.strip == StripID::master()) return std::fmax(m.peak_left, m.peak_right);
  }
  return 0;
}

}  // namespace

void Transport::tick() {
  if (!owns_engine()) return stop_ticker();
  const double now = scheduler_.now();
  const double dt = now - last_tick_;
  last_tick_ = now;
  EngineHandle& engine = audio_.engine();
  const bool engine_playing = engine.state() == TransportState::playing;
  if (engine_playing || is_playing_) detail::assign(this, position_, engine.position(), &Transport::positionChanged);
  if (!engine_playing && is_playing_) {
    // The engine stopped on its own: the end of the piece, or a pause from
    // elsewhere.
    detail::assign(this, is_playing_, false, &Transport::isPlayingChanged);
    cycle_.playback_paused();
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
  // The end counts from where play() takes a position for the end, so that
  // the next play after this stop starts from the top.
  if (engine_playing && is_playing_ && !loop_returns() && cycle_.timeline() &&
      piece_end_.ended(cycle_.timeline()->duration_sec + kEndMargin, position_, loudest_output(readings))) {
    // The piece has ended and its tails have rung out, where a render of it
    // ends: the transport stops there.
    pause();
  }
  if (--stats_countdown_ <= 0) {
    stats_countdown_ = kStatsPeriod;
    engine_stats_ = engine.statistics();
    emit engineStatsChanged();
  }
  if (!is_playing_ && silent && engine_stats_.active_voices == 0) stop_ticker();
}

void Transport::engine_taken(const EngineHolder& taker) {
  // A borrower of this window (the instrument lab) plays the engine now;
  // another window's transport stops what this one played when it starts.
  const bool this_window = taker.engine_window() == window_;
  if (this_window && is_playing_) audio_.engine().stop();
  detail::assign(this, loaded_revision_, std::int64_t{-1}, &Transport::loadedRevisionChanged);
  leave_playing();
  if (this_window) return;
  stop_ticker();
  if (!meters_.empty()) {
    meters_.clear();
    emit metersChanged();
  }
}

void Transport::engine_given_back() {
  if (cycle_.timeline()) cycle_.compile(true);
}

void Transport::engine_replaced() {
  if (!cycle_.timeline()) return;
  const bool was_playing = is_playing_;
  load_program(cycle_.compiled_revision(), [this, was_playing](std::optional<std::string> error) {
    if (error) {
      // The reload failed: the new engine has no program to play.
      detail::assign(this, is_playing_, false, &Transport::isPlayingChanged);
      cycle_.playback_failed(std::move(*error));
      return;
    }
    if (was_playing) audio_.engine().play();
  });
}

void Transport::release_engine() {
  // The window goes: the engine stops and is let go whether this transport
  // or a borrower of the window (the instrument lab) holds it.
  EngineLender& lender = audio_.lender();
  if (!lender.lent_within(*window_)) return;
  audio_.engine().stop();
  audio_.engine().all_notes_off();
  lender.forget(*lender.holder());
}

void Transport::audition(std::int64_t track, double pitch, double velocity,
                         std::function<void(std::optional<std::uint64_t>)> done) {
  if (!cycle_.timeline()) return done(std::nullopt);
  auto sound = [this, track, pitch, velocity, done] {
    start_output();
    start_ticker();
    const std::uint64_t id =
        audio_.engine().note_on(tonvel_base::saturating_cast<std::uint32_t>(static_cast<double>(track)),
                                static_cast<float>(pitch), static_cast<float>(velocity));
    done(id);
  };
  if (owns_engine() && loaded_revision_ == cycle_.compiled_revision()) return sound();
  load_program(cycle_.compiled_revision(), [done, sound](std::optional<std::string> error) {
    if (error) return done(std::nullopt);
    sound();
  });
}

void Transport::end_audition(std::int64_t track, std::uint64_t id) {
  if (!owns_engine()) return;
  audio_.engine().note_off(tonvel_base::saturating_cast<std::uint32_t>(static_cast<double>(track)), id);
}

}  // namespace tonvel_ui::models

// Compiled here, not in the target's shared moc unit, so that a change to
// this header rebuilds only what includes it.
#include "tonvel_ui/models/moc_transport.cpp"
