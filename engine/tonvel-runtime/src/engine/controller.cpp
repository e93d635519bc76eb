// The controlling side of the engine: commands into the ring under one
// mutex, programs handed over and freed again under another.

#include <algorithm>
#include <cmath>

#include "tonvel_runtime/engine/engine.hpp"
#include "tonvel_runtime/plan/seconds.hpp"

namespace tonvel_runtime::engine {

Controller::Controller(std::shared_ptr<shared::Shared> shared, spsc::Producer<Command> commands,
                       spsc::Consumer<ProgramPtr> retired)
    : shared_(std::move(shared)), retired_(std::move(retired)), commands_(std::move(commands)) {}

// The mutex lets several threads share the single producer end. A full ring counts the command as
// dropped.
void Controller::send(Command command) {
  std::optional<Command> refused;
  {
    std::lock_guard lock(commands_mutex_);
    auto pushed = commands_.push(std::move(command));
    if (!pushed) refused.emplace(std::move(pushed.error()));
  }
  // A refused Load's program is freed here, outside the lock.
  if (refused) shared_->add_dropped();
}

// The count-in is capped at kMaxCountInBars.
void Controller::play_with_count_in(std::uint32_t bars) {
  send(Play{std::min(bars, kMaxCountInBars)});
}

void Controller::seek_seconds(double seconds) {
  send(Seek{plan::seconds_to_samples(seconds, shared_->sample_rate())});
}

// Only a range with end ≥ start and a length of at least kMinLoopSamples is sent enabled. Any
// other range is sent disabled.
void Controller::set_loop(std::optional<std::pair<std::uint64_t, std::uint64_t>> range) {
  if (!range) {
    send(SetLoop{false, 0, 0});
  } else if (range->second >= range->first && range->second - range->first >= kMinLoopSamples) {
    send(SetLoop{true, range->first, range->second});
  } else {
    send(SetLoop{false, range->first, range->first});
  }
}

void Controller::set_gain_db(std::uint32_t kind, std::uint32_t number, bool present, float gain_db) {
  send(SetGain{{kind, number}, present, gain_db});
}

void Controller::set_pan(std::uint32_t kind, std::uint32_t number, bool present, float pan) {
  send(SetPan{{kind, number}, present, pan});
}

void Controller::set_mute(std::uint32_t kind, std::uint32_t number, std::optional<bool> mute) {
  send(SetMute{{kind, number}, mute});
}

void Controller::set_solo(std::uint32_t kind, std::uint32_t number, std::optional<bool> solo) {
  send(SetSolo{{kind, number}, solo});
}

void Controller::note_on(std::uint32_t track, std::uint64_t note_id, float pitch, float velocity) {
  send(NoteOn{track, note_id, pitch, velocity});
}

void Controller::note_off(std::uint32_t track, std::uint64_t note_id) {
  send(NoteOff{track, note_id});
}

void Controller::set_metronome(bool on, float gain_db) { send(SetMetronome{on, gain_db}); }

void Controller::set_tap(std::uint32_t kind, std::uint32_t number) {
  send(SetTap{kind, number});
}

// Returns the program back when it is null, its rate differs from the engine's, too many programs
// are pending, or the ring is full. nullopt means the engine took it. Garbage is collected first
// so that pending_ counts only programs still held by the engine. The lock order is garbage, then
// commands.
std::optional<ProgramPtr> Controller::load(ProgramPtr program) {
  collect_garbage();
  if (!program || program->sample_rate != shared_->sample_rate()) return program;
  std::lock_guard garbage(garbage_mutex_);
  if (pending_ > kMaxPending) return program;
  std::lock_guard commands(commands_mutex_);
  auto pushed = commands_.push(Load{std::move(program)});
  if (!pushed) return std::move(std::get<Load>(pushed.error()).program);
  ++pending_;
  return std::nullopt;
}

// Each program returned by the audio thread is freed here, off the audio thread. pending_ is
// reduced but never below zero.
std::uint64_t Controller::collect_garbage() {
  std::lock_guard lock(garbage_mutex_);
  std::uint64_t freed = 0;
  while (auto program = retired_.pop()) {
    program->reset();
    ++freed;
  }
  pending_ -= std::min(pending_, freed);
  return freed;
}

// The command ring holds at least kMinCommandCapacity slots, rounded up to a power of two by the
// ring.
Engine engine(const EngineConfig& config) {
  auto shared = std::make_shared<shared::Shared>(config.sample_rate);
  auto [command_producer, command_consumer] =
      spsc::ring<Command>(std::max(config.command_capacity, kMinCommandCapacity));
  auto [retired_producer, retired_consumer] = spsc::ring<ProgramPtr>(kRetiredSlots);
  return Engine{Controller(shared, std::move(command_producer), std::move(retired_consumer)),
                Processor(config, shared, std::move(command_consumer),
                          std::move(retired_producer))};
}

}  // namespace tonvel_runtime::engine
