#pragma once
// What the runtime's tests share: programs built by hand or compiled from
// Tonvel source, their mixing graphs, an instrument that logs what it is
// told and sounds a constant, a factory that serves it, and assets from
// memory.

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tonvel_compiler/build_graph.hpp"
#include "tonvel_compiler/compiler.hpp"
#include "tonvel_ir/graph/dsp_graph.hpp"
#include "tonvel_ir/music/program.hpp"
#include "tonvel_runtime/plan/prepared_program.hpp"
#include "tonvel_runtime/shared/shared.hpp"

namespace tonvel_runtime::testing {

using tonvel_ir::graph::DspGraph;
using tonvel_ir::music::Program;
using tonvel_ir::music::Track;
using tonvel_runtime::plan::PreparedProgram;
using tonvel_runtime::plan::PrepareOptions;

inline constexpr std::uint32_t kRate = 48000;

// One call an instrument received, as text ("on 7 60", "off 7", "bend 7 0.5",
// "param 1 0.25", "reset", "all_off", "sustain 1").
using CallLog = std::vector<std::string>;

// Sounds `level` on both channels (plus `nan_at` once, when set) and logs
// every call except process.
class LogInstrument : public tonvel_instruments::instrument::Instrument {
 public:
  explicit LogInstrument(std::shared_ptr<CallLog> log, float level = 0.0f)
      : log_(std::move(log)), level_(level) {}
  void prepare(float, size_t, size_t voices) override { voices_ = voices; }
  void note_on(const tonvel_instruments::instrument::NoteOn& n) override;
  void note_off(uint64_t id) override;
  void pitch_bend(uint64_t id, float semitones) override;
  void set_param(size_t index, float value) override;
  void sustain(bool down) override;
  void process(std::span<float> left, std::span<float> right) override;
  size_t active_voices() const override { return 0; }
  float tail_seconds() const override { return 0.0f; }
  void all_notes_off() override;
  void reset() override;

  // Process calls left before one sample comes out bad; negative: never.
  int nan_in = -1;
  // The bad sample: its value, its frame (past the block's end: the middle
  // frame) and its channel.
  float bad_value = std::numeric_limits<float>::quiet_NaN();
  size_t bad_frame = SIZE_MAX;
  bool bad_on_right = false;
  // Sound `level` once, in the first frame of the first process call.
  bool impulse = false;
  size_t voices_ = 0;

 private:
  std::shared_ptr<CallLog> log_;
  float level_;
};

// Test effects the factory serves besides the registry's: "invert" (the
// wet signal is the input negated) and "late32" (the input delayed by
// kLateFrames, reported as its latency).
inline constexpr std::uint32_t kLateFrames = 32;

// Instruments are LogInstruments; effects and descriptors come from the
// registries unless a test changes that.
class TestFactory : public tonvel_runtime::plan::Factory {
 public:
  std::expected<tonvel_instruments::instrument::InstrumentPtr, std::string> instrument(
      const tonvel_ir::music::InstrumentSpec& spec, std::uint64_t seed, double tuning_hz) override;
  std::optional<tonvel_ir::registry::EngineDesc> engine_desc(std::string_view model) override;
  tonvel_dsp::effect::EffectPtr effect(std::string_view name) override;
  std::optional<tonvel_ir::registry::EffectDesc> effect_desc(std::string_view name) override;

  std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
  float level = 0.25f;
  // When set, instruments fail with this text.
  std::optional<std::string> instrument_error;
  // Effects the factory pretends not to implement or know.
  std::vector<std::string> unimplemented;
  std::vector<std::string> undescribed;
  // Instruments sound single impulses.
  bool impulse = false;
  // Models without a descriptor.
  std::vector<std::string> without_desc;
  // What instrument() was asked: seeds and tunings in call order.
  std::vector<std::uint64_t> seeds;
  std::vector<double> tunings;
  // The instruments made, in order (owned by the prepared program).
  std::vector<LogInstrument*> made;

 private:
  tonvel_runtime::plan::RegistryFactory registry_;
};

class MapAssets : public tonvel_runtime::plan::AssetProvider {
 public:
  std::expected<tonvel_runtime::plan::AssetPtr, std::string> load(std::string_view name) override;
  std::map<std::string, tonvel_runtime::plan::AssetPtr, std::less<>> assets;
  int loads = 0;
};

// A program with one instrument track per model name (ids 0, 1, …), named
// "t0", "t1", …, at 48000 Hz without a limiter.
Program program_with(std::vector<std::string> models);

// A note of `track` from `start` to `end` seconds.
tonvel_ir::music::NoteEvent note(std::uint64_t id, double pitch, double start, double end);

// The graph of a program; fails the test when it cannot be built.
DspGraph graph_of(const Program& program, std::uint32_t rate = kRate);

struct Compiled {
  std::shared_ptr<const Program> program;
  std::shared_ptr<const DspGraph> graph;
};

// Compiles Tonvel source; fails the test (empty result) on any error.
Compiled compile(const std::string& source);

// Prepares with a factory; unwraps or fails the test.
PreparedProgram prepare_or_fail(const Program& program, const DspGraph& graph,
                                tonvel_runtime::plan::Factory& factory,
                                tonvel_runtime::plan::AssetProvider& assets,
                                const PrepareOptions& options = {});

// The error text of a preparation that must fail.
std::string prepare_error(const Program& program, const DspGraph& graph,
                          tonvel_runtime::plan::Factory& factory,
                          tonvel_runtime::plan::AssetProvider& assets,
                          const PrepareOptions& options = {}, std::uint32_t rate = kRate,
                          std::size_t max_block = 64);

// A stereo recording of rendered output.
struct Recording {
  std::vector<float> left;
  std::vector<float> right;
};

// Renders `frames` frames from position 0, playing, in blocks of at most
// `block` frames cut at every event and automation point (as the engine
// cuts them), and records the mix.
Recording render_all(PreparedProgram& program, tonvel_runtime::shared::Shared& shared,
                     std::uint64_t frames, std::uint64_t block = 64);

}  // namespace tonvel_runtime::testing
