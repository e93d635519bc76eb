/*
 * Implements the runtime test helpers. LogInstrument records each call as text in a shared log and
 * adds a constant level to its output. TestFactory serves those instruments and two local test
 * effects, otherwise falling back to RegistryFactory, and MapAssets serves assets from a map.
 * Programs come from program_with or compile and graphs from graph_of; prepare_or_fail and
 * prepare_error run PreparedProgram::prepare_with on them. render_all then drives a prepared
 * program block by block and appends each block's output to a Recording.
 */
#include "support/fixture.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "tonvel_compiler/compiler.hpp"
#include "tonvel_testing/memory_loader.hpp"

namespace tonvel_runtime::testing {

namespace {

// Negates both channels in place; it keeps no state, so prepare, reset and set_param do nothing.
class Invert : public tonvel_dsp::effect::Effect {
 public:
  void prepare(float, uint32_t) override {}
  void reset() override {}
  void set_param(uint32_t, float) override {}
  void process(std::span<float> left, std::span<float> right) override {
    for (std::size_t i = 0; i < left.size(); ++i) {
      left[i] = -left[i];
      right[i] = -right[i];
    }
  }
};

// Delays by kLateFrames through a circular line: each swap stores the input sample and emits the
// one stored kLateFrames frames earlier, so the first 32 frames after reset come out as zeros.
class Late : public tonvel_dsp::effect::Effect {
 public:
  // process indexes the lines unchecked, so prepare must size them through reset before the first
  // block.
  void prepare(float, uint32_t) override { reset(); }
  void reset() override {
    line_l_.assign(kLateFrames, 0.0f);
    line_r_.assign(kLateFrames, 0.0f);
  }
  void set_param(uint32_t, float) override {}
  void process(std::span<float> left, std::span<float> right) override {
    for (std::size_t i = 0; i < left.size(); ++i) {
      std::swap(left[i], line_l_[at_]);
      std::swap(right[i], line_r_[at_]);
      // Wraps the write position, e.g. 31 back to 0 with kLateFrames 32.
      at_ = (at_ + 1) % kLateFrames;
    }
  }
  uint32_t latency() const override { return kLateFrames; }

 private:
  std::vector<float> line_l_, line_r_;
  std::size_t at_ = 0;
};

// effect_desc uses this to give the test effects a bare descriptor with only the kind set.
bool is_test_effect(std::string_view name) { return name == "invert" || name == "late32"; }

}  // namespace

void LogInstrument::note_on(const tonvel_instruments::instrument::NoteOn& n) {
  // Logs e.g. "on 7 60" for id 7 and pitch 60, the form CallLog documents.
  log_->push_back(fmt::format("on {} {}", n.id, n.pitch));
}
void LogInstrument::note_off(uint64_t id) { log_->push_back(fmt::format("off {}", id)); }
void LogInstrument::pitch_bend(uint64_t id, float semitones) {
  log_->push_back(fmt::format("bend {} {}", id, semitones));
}
void LogInstrument::set_param(size_t index, float value) {
  log_->push_back(fmt::format("param {} {}", index, value));
}
void LogInstrument::sustain(bool down) { log_->push_back(fmt::format("sustain {}", down ? 1 : 0)); }
void LogInstrument::all_notes_off() { log_->push_back("all_off"); }
void LogInstrument::reset() { log_->push_back("reset"); }

// Adds to the buffers rather than overwriting them, so the instrument's level mixes with whatever
// they already hold.
void LogInstrument::process(std::span<float> left, std::span<float> right) {
  // Impulse mode adds the level to frame 0 once and zeroes it, so later calls add nothing; it
  // returns before the bad-sample countdown.
  if (impulse) {
    left[0] += level_;
    right[0] += level_;
    level_ = 0.0f;
    return;
  }
  for (std::size_t i = 0; i < left.size(); ++i) {
    left[i] += level_;
    right[i] += level_;
  }
  // Counts down one per call while non-negative; the post-decrement writes the bad sample when the
  // count is 0 and leaves it at -1, so it happens once. With nan_in 2, the third call writes it.
  if (nan_in >= 0 && nan_in-- == 0) {
    std::span<float> side = bad_on_right ? right : left;
    // An out-of-range bad_frame picks the middle frame, e.g. frame 32 of a 64-frame block.
    side[bad_frame < side.size() ? bad_frame : side.size() / 2] = bad_value;
  }
}

std::expected<tonvel_instruments::instrument::InstrumentPtr, std::string> TestFactory::instrument(
    const tonvel_ir::music::InstrumentSpec&, std::uint64_t seed, double tuning_hz) {
  // Seed and tuning are recorded before the error check, so tests see the request even when
  // instrument_error makes it fail.
  seeds.push_back(seed);
  tunings.push_back(tuning_hz);
  if (instrument_error) return std::unexpected(*instrument_error);
  auto made_one = std::make_unique<LogInstrument>(log, level);
  made_one->impulse = impulse;
  // Keeps only a raw pointer; the returned unique_ptr passes ownership to the caller.
  made.push_back(made_one.get());
  return made_one;
}

std::optional<tonvel_ir::registry::EngineDesc> TestFactory::engine_desc(std::string_view model) {
  if (std::find(without_desc.begin(), without_desc.end(), model) != without_desc.end()) {
    return std::nullopt;
  }
  return registry_.engine_desc(model);
}

tonvel_dsp::effect::EffectPtr TestFactory::effect(std::string_view name) {
  // The unimplemented list is checked before the test effects, so it can hide "invert" and
  // "late32" too.
  if (std::find(unimplemented.begin(), unimplemented.end(), name) != unimplemented.end()) {
    return nullptr;
  }
  if (name == "invert") return std::make_unique<Invert>();
  if (name == "late32") return std::make_unique<Late>();
  return registry_.effect(name);
}

std::optional<tonvel_ir::registry::EffectDesc> TestFactory::effect_desc(std::string_view name) {
  // The undescribed list likewise overrides the test effects' descriptors.
  if (std::find(undescribed.begin(), undescribed.end(), name) != undescribed.end()) {
    return std::nullopt;
  }
  if (is_test_effect(name)) {
    tonvel_ir::registry::EffectDesc d;
    d.kind = std::string(name);
    return d;
  }
  return registry_.effect_desc(name);
}

std::expected<tonvel_runtime::plan::AssetPtr, std::string> MapAssets::load(std::string_view name) {
  // Counts every call, including loads of missing names.
  ++loads;
  auto it = assets.find(name);
  if (it == assets.end()) return std::unexpected(fmt::format("asset '{}' is missing from the project", name));
  return it->second;
}

Program program_with(std::vector<std::string> models) {
  Program p = Program::empty("t");
  // Clears the master peak limit so output shows the gains without limiting.
  p.master.peak_limit_db.reset();
  for (std::size_t i = 0; i < models.size(); ++i) {
    Track t;
    t.id = static_cast<std::uint32_t>(i);
    t.name = fmt::format("t{}", i);
    t.instrument = tonvel_ir::music::InstrumentSpec{models[i], models[i], {}, std::nullopt};
    p.tracks.push_back(std::move(t));
  }
  // Stats are refreshed after all tracks are pushed so they cover them.
  p.refresh_stats();
  return p;
}

tonvel_ir::music::NoteEvent note(std::uint64_t id, double pitch, double start, double end) {
  tonvel_ir::music::NoteEvent n;
  n.id = id;
  n.pitch = pitch;
  n.start_sec = start;
  n.end_sec = end;
  return n;
}

DspGraph graph_of(const Program& program, std::uint32_t rate) {
  auto graph = tonvel_compiler::build_graph(program, rate);
  // On failure the test records the first error's message and continues with an empty graph.
  EXPECT_TRUE(graph.has_value()) << (graph ? "" : graph.error().front().message);
  return graph ? *graph : DspGraph{};
}

Compiled compile(const std::string& source) {
  tonvel_compiler::Compiler compiler;
  tonvel_testing::MemoryLoader loader;
  auto out = compiler.compile("main.tonvel", source, loader, {});
  // Every diagnostic, whatever its kind, fails the test.
  for (const auto& d : *out.diagnostics) {
    ADD_FAILURE() << d.code << " " << d.message << " at " << d.span.start;
  }
  return {out.program, out.graph};
}

PreparedProgram prepare_or_fail(const Program& program, const DspGraph& graph,
                                tonvel_runtime::plan::Factory& factory,
                                tonvel_runtime::plan::AssetProvider& assets,
                                const PrepareOptions& options) {
  // Uses the graph's own sample rate and a largest block of 64 frames.
  auto prepared = PreparedProgram::prepare_with(program, graph, graph.sample_rate, 64, assets,
                                                options, factory);
  if (!prepared) {
    ADD_FAILURE() << prepared.error();
    // After recording the failure, returns an empty program so the test can go on.
    return PreparedProgram{};
  }
  return std::move(*prepared);
}

std::string prepare_error(const Program& program, const DspGraph& graph,
                          tonvel_runtime::plan::Factory& factory,
                          tonvel_runtime::plan::AssetProvider& assets, const PrepareOptions& options,
                          std::uint32_t rate, std::size_t max_block) {
  auto prepared =
      PreparedProgram::prepare_with(program, graph, rate, max_block, assets, options, factory);
  // Success returns "(prepared)", so a test expecting an error text fails with a readable
  // mismatch.
  if (prepared) return "(prepared)";
  return prepared.error();
}

Recording render_all(PreparedProgram& program, tonvel_runtime::shared::Shared& shared,
                     std::uint64_t frames, std::uint64_t block) {
  Recording rec;
  rec.left.reserve(frames);
  rec.right.reserve(frames);
  std::uint64_t position = 0;
  std::size_t event = 0;
  std::size_t breakpoint = 0;
  // Each block is cut to end at the next event or breakpoint. With block 64, 100 frames and one
  // event at 10, the blocks are 10, 64 and 26.
  while (position < frames) {
    std::uint64_t n = std::min(block, frames - position);
    const auto& events = program.events;
    while (event < events.size() && events[event].time <= position) ++event;
    if (event < events.size()) n = std::min(n, events[event].time - position);
    const auto& bps = program.breakpoints;
    while (breakpoint < bps.size() && bps[breakpoint] <= position) ++breakpoint;
    if (breakpoint < bps.size()) n = std::min(n, bps[breakpoint] - position);
    // Renders as playing, then copies the block's output spans into the recording.
    program.render(position, n, true, shared);
    auto [l, r] = program.output(n);
    rec.left.insert(rec.left.end(), l.begin(), l.end());
    rec.right.insert(rec.right.end(), r.begin(), r.end());
    position += n;
  }
  return rec;
}

}  // namespace tonvel_runtime::testing
