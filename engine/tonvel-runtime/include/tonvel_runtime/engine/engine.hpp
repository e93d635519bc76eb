#pragma once
// The real-time engine: two halves around one Shared. The Controller may be
// used from any thread to send commands and load programs; the Processor
// belongs to the audio thread, which renders chunks of at most 64 frames
// and never locks, allocates or frees. Commands travel through one ring;
// programs the processor lets go travel back through a second ring and are
// freed by the controller.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "tonvel_runtime/engine/command.hpp"
#include "tonvel_runtime/plan/exec.hpp"
#include "tonvel_runtime/plan/block_plan.hpp"
#include "tonvel_runtime/shared/shared.hpp"
#include "tonvel_runtime/spsc/ring.hpp"

namespace tonvel_runtime::engine {

// Smallest command ring; the capacity is rounded up to a power of two.
inline constexpr std::uint64_t kMinCommandCapacity = 64;
// Slots of the retired ring: twice the programs that can be outstanding.
inline constexpr std::size_t kRetiredSlots = 16;
// A load is refused while more programs than this wait to be freed.
inline constexpr std::uint64_t kMaxPending = 7;
// Shortest loop the controller sends enabled, in samples (one chunk).
inline constexpr std::uint64_t kMinLoopSamples = 64;

struct EngineConfig {
  std::uint64_t command_capacity = 4096;
  std::uint32_t sample_rate = 48000;
  float swap_fade_seconds = 0.03f;
  // Clamp the final output to [-1, 1].
  bool clip_output = false;
  // Time every `process` call into the shared histogram.
  bool measure_timing = false;
  // Chunks `process_chunks` may render in one go (offline renders).
  std::size_t run_chunks = 1;
  // Feed the master meter and the scope and tap rings from the output. An
  // offline render's private engine has nobody reading them.
  bool meters = true;
};

class Controller {
 public:
  Controller(std::shared_ptr<shared::Shared> shared, spsc::Producer<Command> commands,
             spsc::Consumer<ProgramPtr> retired);

  // Queues a command; a full ring discards it (a discarded Load frees its
  // program here) and counts it as dropped.
  void send(Command command);

  void play() { send(Play{0}); }
  void play_with_count_in(std::uint32_t bars);
  void pause() { send(Pause{}); }
  void stop() { send(Stop{}); }
  void all_notes_off() { send(AllNotesOff{}); }
  void seek_samples(std::uint64_t position) { send(Seek{position}); }
  void seek_seconds(double seconds);
  // Nothing disables the loop; a range shorter than 64 samples is sent
  // disabled, collapsed to its start.
  void set_loop(std::optional<std::pair<std::uint64_t, std::uint64_t>> range);
  void set_gain_db(std::uint32_t kind, std::uint32_t number, bool present, float gain_db);
  void set_pan(std::uint32_t kind, std::uint32_t number, bool present, float pan);
  void set_mute(std::uint32_t kind, std::uint32_t number, std::optional<bool> mute);
  void set_solo(std::uint32_t kind, std::uint32_t number, std::optional<bool> solo);
  void note_on(std::uint32_t track, std::uint64_t note_id, float pitch, float velocity);
  void note_off(std::uint32_t track, std::uint64_t note_id);
  void set_metronome(bool on, float gain_db);
  void set_tap(std::uint32_t kind, std::uint32_t number);

  // Hands a program to the processor; gives it back when its rate is not the
  // engine's, when more than kMaxPending programs wait to be freed or when
  // the command ring is full.
  std::optional<ProgramPtr> load(ProgramPtr program);
  // Frees every program the processor has retired; returns how many.
  std::uint64_t collect_garbage();

  shared::Shared& shared() { return *shared_; }

 private:
  std::shared_ptr<shared::Shared> shared_;
  // Lock order: garbage_mutex_ before commands_mutex_, never the reverse.
  std::mutex garbage_mutex_;
  spsc::Consumer<ProgramPtr> retired_;
  std::uint64_t pending_ = 0;
  std::mutex commands_mutex_;
  spsc::Producer<Command> commands_;
};

class Processor {
 public:
  using Slices = std::pair<std::span<const float>, std::span<const float>>;

  Processor(const EngineConfig& config, std::shared_ptr<shared::Shared> shared,
            spsc::Consumer<Command> commands, spsc::Producer<ProgramPtr> retired);
  // Waits for a run started ahead (process_chunks) to be rendered.
  ~Processor();
  Processor(Processor&&) = default;
  Processor& operator=(Processor&&) = delete;

  // Fills min(left, right) frames, chunk after chunk, with denormals flushed
  // to zero for the whole call.
  void process(std::span<float> left, std::span<float> right);
  // Renders exactly one chunk (denormals flushed) and hands all of it out.
  Slices process_chunk();
  // The current program's stem of the last chunk, or nothing without one.
  std::optional<Slices> stem_chunk(std::size_t stem) const;

  // Offline renders: renders up to `most` chunks (at most the configured
  // run_chunks) and returns how many; the run ends after the chunk that
  // takes a playing transport to `stop_at` or past it. Without node threads
  // on the current program, or while a program fades, a loop or the
  // metronome runs or the transport counts in, it renders one. The chunks
  // are the same as one process_chunk call after another would give.
  //
  // While a run's chunks are handed on, the next run may already render:
  // it is started when no command waits and the run did not reach
  // `stop_at`, and the next call returns it before it takes any command.
  // position() is then where that run ends. A render that calls
  // process_chunks keeps to it (process and process_chunk drop such a run).
  std::size_t process_chunks(std::size_t most, std::uint64_t stop_at);
  // The k-th chunk of the last process_chunks, its stem and the voices
  // sounding after it.
  Slices run_chunk(std::size_t k) const;
  std::optional<Slices> run_stem_chunk(std::size_t stem, std::size_t k) const;
  std::uint32_t run_voices(std::size_t k) const { return run_[run_first_ + k].voices; }

  std::uint64_t position() const { return position_; }
  shared::Shared& shared() { return *shared_; }

 private:
  struct Loop {
    bool enabled = false;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
  };
  struct Click {
    double phase = 0.0;
    double increment = 0.0;
    double amplitude = 0.0;
    double decay = 0.0;
  };

  // One run chunk's length, slot and voices after it.
  struct RunChunk {
    std::uint64_t frames = 0;
    std::size_t slot = 0;
    std::uint32_t voices = 0;
  };

  // A run of chunks started on the node threads: its chunks in run_ and
  // plans_ from `first`; whether it took a playing transport to stop_at.
  struct StartedRun {
    std::size_t first = 0;
    std::size_t count = 0;
    bool stopped = false;
  };

  void take_commands();
  void render_chunk();
  // Chunks the next run may hold, and whether it may be rendered as a run.
  std::size_t run_room(std::size_t most) const;
  bool plain_run(std::size_t room) const;
  StartedRun start_run(std::size_t most, std::uint64_t stop_at, std::size_t first);
  // Starts the run after `after` when nothing could change it.
  void start_ahead(const StartedRun& after, std::size_t most, std::uint64_t stop_at);
  std::size_t finish_run(const StartedRun& run);
  // Waits for a run started ahead and drops it.
  void drop_ahead();
  std::uint64_t chunk_length();
  void apply(Command& command);
  void start_swap(ProgramPtr program);
  // The current program becomes the outgoing one, fading from its start.
  void fade_out_current();
  void retire(ProgramPtr program);
  void start_click(bool downbeat);
  void add_click();
  void output_stage();
  void advance();
  void publish(std::uint32_t voices);
  void resolve_tap(plan::PreparedProgram& program) const;
  plan::StripState* strip_of(const StripRef& ref);
  tonvel_instruments::instrument::Instrument* instrument_of(std::uint32_t track);
  void all_notes_off(plan::PreparedProgram* program);

  // Command handlers, one per command kind.
  void on(Play& c);
  void on(Pause& c);
  void on(Stop& c);
  void on(Seek& c);
  void on(SetLoop& c);
  void on(SetGain& c);
  void on(SetPan& c);
  void on(SetMute& c);
  void on(SetSolo& c);
  void on(SetEffectParam& c);
  void on(SetEffectMix& c);
  void on(SetEffectBypass& c);
  void on(SetInstrumentParam& c);
  void on(NoteOn& c);
  void on(NoteOff& c);
  void on(PitchBend& c);
  void on(Sustain& c);
  void on(AllNotesOff& c);
  void on(Panic& c);
  void on(SetMetronome& c);
  void on(SetTap& c);
  void on(Load& c);
  void on(Unload& c);

  std::shared_ptr<shared::Shared> shared_;
  spsc::Consumer<Command> commands_;
  spsc::Producer<ProgramPtr> retired_;
  ProgramPtr current_;
  ProgramPtr outgoing_;
  ProgramPtr parked_;
  std::uint64_t fade_position_ = 0;
  std::uint64_t fade_length_ = 64;
  plan::StereoBuffer chunk_;
  std::uint64_t chunk_length_ = 0;
  // The chunks of the last process_chunks after the output stage (room for
  // run_chunks), and the chunks and block plans of two runs (room for
  // twice as many, made at construction): the last run's from run_first_,
  // and the one started ahead.
  std::vector<plan::StereoBuffer> run_audio_;
  std::vector<RunChunk> run_;
  std::vector<plan::BlockPlan> plans_;
  std::size_t run_first_ = 0;
  std::optional<StartedRun> ahead_;
  std::uint64_t read_position_ = 0;
  std::uint64_t position_ = 0;
  std::uint64_t total_frames_ = 0;
  Loop loop_;
  std::uint32_t tap_kind_ = 0;
  std::uint32_t tap_number_ = 0;
  shared::Transport transport_ = shared::Transport::Stopped;
  std::uint64_t samples_per_beat_ = 1;
  std::uint64_t beats_per_bar_ = 4;
  std::uint64_t count_in_left_ = 0;
  std::uint64_t count_in_done_ = 0;
  bool metronome_on_ = false;
  double metronome_gain_ = 0.25;
  Click click_;
  float mean_square_left_ = 0.0f;
  float mean_square_right_ = 0.0f;
  bool clip_output_ = false;
  bool measure_timing_ = false;
  bool meters_ = true;
  std::uint32_t sample_rate_ = 0;
};

struct Engine {
  Controller controller;
  Processor processor;
};

// Creates the shared state, a command ring of the smallest power of two at
// least max(command_capacity, 64), a retired ring of 16 slots and both
// halves.
Engine engine(const EngineConfig& config);

}  // namespace tonvel_runtime::engine
