// The preparation: turns a program and its mixing graph into a
// PreparedProgram, step by step. The first failure returns its message; the
// half-built program is released with it.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <variant>

#include "preparation.hpp"
#include "tonvel_base/number_text.hpp"
#include "tonvel_runtime/plan/buffers.hpp"
#include "tonvel_runtime/plan/configure_effect.hpp"
#include "tonvel_runtime/plan/seconds.hpp"
#include "tonvel_runtime/shared/shared.hpp"

namespace tonvel_runtime::plan {

namespace {

using tonvel_ir::graph::NodeKind;
using tonvel_ir::music::TrackKind;

// Release time of the master limiter, in seconds.
constexpr float kLimiterRelease = 0.08f;
// Mixing-graph nodes are stereo.
constexpr std::uint8_t kStereo = 2;

// 0x9E3779B97F4A7C15 is 2^64 divided by the golden ratio: consecutive track
// numbers give seeds far apart.
constexpr std::uint64_t kSeedSpread = 0x9E3779B97F4A7C15ull;

// Builds a PreparedProgram from a music program and its mixing graph. prepare_with runs the
// Preparation steps in a fixed order: input checks, strips, buffer assignment, one executable node
// per graph position, event sorting, automation lanes, stems, then finish, which fills sizes, info
// and smoothing tables. Later steps read what earlier ones stored: build_fader needs the strips,
// and finish reads the sorted events, engine_descs and effect_infos. The first failing step's
// error text is returned and the partly built program is dropped.
std::vector<std::string> param_names(const std::vector<tonvel_ir::registry::ParamDesc>& params) {
  std::vector<std::string> names;
  names.reserve(params.size());
  for (const auto& p : params) names.push_back(p.name);
  return names;
}

}  // namespace

// The +1 keeps track 0 from reusing program_seed unchanged. The product wraps modulo 2^64: track 0
// gives program_seed ^ 0x9E3779B97F4A7C15, and track 1 gives program_seed ^ (twice that, wrapped).
std::uint64_t instrument_seed(std::uint64_t program_seed, std::uint32_t track) {
  return program_seed ^ ((static_cast<std::uint64_t>(track) + 1) * kSeedSpread);
}

// Linear search that returns the first track with this id, or nullptr when none matches.
const tonvel_ir::music::Track* PreparedProgram::Preparation::track_by_id(std::uint32_t id) const {
  for (const auto& t : program.tracks) {
    if (t.id == id) return &t;
  }
  return nullptr;
}

// Position of the strip in out.strips, found with same(); it means something only after
// build_strips has filled the list.
std::optional<std::uint32_t> PreparedProgram::Preparation::strip_index(StripId strip) const {
  for (std::size_t i = 0; i < out.strips.size(); ++i) {
    if (out.strips[i].strip.same(strip)) return static_cast<std::uint32_t>(i);
  }
  return std::nullopt;
}

// Rejects bad settings before anything is built. Each failing check returns its own message, and
// the later checks are skipped.
Step PreparedProgram::Preparation::check_inputs(std::size_t max_block) {
  if (rate < kMinSampleRate || rate > kMaxSampleRate) {
    return std::unexpected(fmt::format("sample rate {} Hz is outside [{}, {}]", rate,
                                       kMinSampleRate, kMaxSampleRate));
  }
  if (max_block < 1) return std::unexpected("max_block must be at least 1");
  if (graph.sample_rate != rate) {
    return std::unexpected(
        fmt::format("graph was built for {} Hz, engine runs at {} Hz", graph.sample_rate, rate));
  }
  if (auto valid = graph.validate(); !valid) return std::unexpected(valid.error());
  if (auto valid = program.tempo_map.validate(); !valid) return std::unexpected(valid.error());
  if (program.tracks.size() > kMaxTracks || program.buses.size() > kMaxBuses) {
    return std::unexpected(fmt::format(
        "program has {} tracks and {} buses; the engine supports {} and {}", program.tracks.size(),
        program.buses.size(), kMaxTracks, kMaxBuses));
  }
  return {};
}

// Strips are laid out tracks first, then buses, then one master, and finish reports them in this
// order. Only tracks take solo. Only ids below the meter counts get a meter slot, with bus slots
// offset by kBusMeterBase.
void PreparedProgram::Preparation::build_strips() {
  auto& strips = out.strips;
  strips.reserve(program.tracks.size() + program.buses.size() + 1);
  for (const auto& t : program.tracks) {
    StripState s;
    if (t.id < shared::kTrackMeters) s.meter_slot = t.id;
    s.strip = {kTrackStrip, t.id};
    s.gain_db = static_cast<float>(t.gain_db);
    s.pan = static_cast<float>(t.pan);
    s.is_track = true;
    s.has_pan = true;
    s.mute = t.mute;
    s.solo = t.solo;
    strips.push_back(s);
  }
  for (const auto& b : program.buses) {
    StripState s;
    if (b.id < shared::kBusMeters) s.meter_slot = shared::kBusMeterBase + b.id;
    s.strip = {kBusStrip, b.id};
    s.gain_db = static_cast<float>(b.gain_db);
    s.pan = static_cast<float>(b.pan);
    s.has_pan = true;
    s.mute = b.mute;
    strips.push_back(s);
  }
  StripState master;
  master.strip = {kMasterStrip, 0};
  master.gain_db = static_cast<float>(program.master.gain_db);
  strips.push_back(master);
}

Step PreparedProgram::Preparation::build_instrument(std::uint32_t node, std::uint32_t track_id) {
  const auto* track = track_by_id(track_id);
  if (track == nullptr) return std::unexpected(fmt::format("graph references missing track {}", track_id));
  if (track->kind == TrackKind::Audio) {
    return std::unexpected(fmt::format("track '{}' is not an instrument track", track->name));
  }
  if (!track->instrument) return std::unexpected(fmt::format("track '{}' has no instrument", track->name));
  // Each track gets its own seed from instrument_seed, so tracks with the same instrument get
  // distinct seeds.
  auto made = factory.instrument(*track->instrument, instrument_seed(program.seed, track->id),
                                 program.tuning_hz);
  if (!made) return std::unexpected(fmt::format("track '{}': {}", track->name, made.error()));
  auto& instrument = *made;
  instrument->prepare(static_cast<float>(rate), kBlockFrames,
                      static_cast<std::size_t>(std::max<std::uint64_t>(options.voices, 1)));
  out.instrument_index.push_back({track->id, node});
  engine_descs[node] = factory.engine_desc(track->instrument->model);
  out.nodes[node].exec = InstrumentExec{std::move(instrument)};
  // Notes are scheduled against the execution position, the same index used in out.nodes.
  return schedule_notes(*track, node);
}

Step PreparedProgram::Preparation::build_clips(std::uint32_t node, std::uint32_t track_id) {
  const auto* track = track_by_id(track_id);
  if (track == nullptr) return std::unexpected(fmt::format("graph references missing track {}", track_id));
  auto clips = prepare_clips(*track);
  if (!clips) return std::unexpected(std::move(clips.error()));
  out.nodes[node].exec = ClipsExec{std::move(*clips)};
  return {};
}

Step PreparedProgram::Preparation::build_effect(std::uint32_t node,
                                                const tonvel_ir::graph::DspNode& graph_node,
                                                const NodeKind::Effect& spec_node) {
  const auto& spec = spec_node.spec;
  auto desc = factory.effect_desc(spec.kind);
  if (!desc) return std::unexpected(fmt::format("unknown effect '{}'", spec.kind));
  auto effect = factory.effect(spec.kind);
  if (!effect) return std::unexpected(fmt::format("effect '{}' is not implemented", spec.kind));
  effect->prepare(static_cast<float>(rate), kBlockFrames);
  // A failure from configure_effect is returned as is. After a successful configuration the effect
  // is reset, and only then is it asked for its latency.
  if (auto configured = configure_effect(*effect, *desc, spec); !configured) return configured;
  effect->reset();
  const std::uint32_t latency = effect->latency();
  // The graph's compensation was sized for graph_node.latency, so any other reported latency is
  // rejected.
  if (latency != graph_node.latency) {
    return std::unexpected(fmt::format(
        "effect '{}' reports {} samples of latency but the graph was compensated for {}", spec.kind,
        latency, graph_node.latency));
  }
  // Written as a negation so that a NaN mix also fails.
  if (!(spec.mix >= 0.0 && spec.mix <= 1.0)) {
    return std::unexpected(fmt::format("effect '{}' mix {} is outside [0, 1]", spec.kind,
                                       tonvel_base::message_number_text(spec.mix)));
  }
  const StripId strip = StripId::of(spec_node.strip);
  out.effect_index.push_back({strip, spec_node.index, node});
  effect_infos.push_back({strip, EffectInfo{spec.kind, param_names(desc->params), latency}});
  EffectExec fx;
  fx.effect = std::move(effect);
  // Dry buffers hold latency samples per channel, zero-filled; a latency of 0 leaves them empty.
  fx.dry_left.assign(latency, 0.0f);
  fx.dry_right.assign(latency, 0.0f);
  fx.latency = latency;
  fx.mix = static_cast<float>(spec.mix);
  fx.bypass = spec.bypass;
  // Both start equal: at 0 when bypassed, otherwise at mix. fx.mix keeps the configured value
  // either way.
  fx.mix_current = fx.mix_target = spec.bypass ? 0.0f : fx.mix;
  out.nodes[node].exec = std::move(fx);
  return {};
}

Step PreparedProgram::Preparation::build_fader(std::uint32_t node,
                                               const tonvel_ir::graph::Strip& graph_strip) {
  const StripId strip = StripId::of(graph_strip);
  auto index = strip_index(strip);
  // Faders can only reference strips made by build_strips.
  if (!index) return std::unexpected(fmt::format("graph references missing strip {}", strip.text()));
  out.fader_index.push_back({strip, node});
  out.nodes[node].exec = FaderExec{*index};
  return {};
}

// out.nodes is indexed by position in graph.order, while buffer_of and graph.nodes are indexed by
// graph node id. The builders receive the position, so engine_descs and the *_index tables use it
// too.
Step PreparedProgram::Preparation::build_nodes(const std::vector<std::uint32_t>& buffer_of) {
  const auto& order = graph.order;
  out.nodes.resize(order.size());
  engine_descs.resize(order.size());
  for (std::uint32_t index = 0; index < order.size(); ++index) {
    const auto& gnode = graph.nodes[order[index]];
    Node& node = out.nodes[index];
    node.output = buffer_of[gnode.id];
    // Inputs by ascending id of the node they come from.
    std::vector<std::uint32_t> sources;
    // Every edge is scanned for each node, so the work grows with nodes × edges. A node with two
    // edges from the same source gets that buffer twice.
    for (const auto& e : graph.edges) {
      if (e.to == gnode.id) sources.push_back(e.from);
    }
    std::sort(sources.begin(), sources.end());
    for (std::uint32_t from : sources) node.inputs.push_back(buffer_of[from]);

    Step built = std::visit(
        [&](const auto& kind) -> Step {
          using K = std::decay_t<decltype(kind)>;
          if constexpr (std::is_same_v<K, NodeKind::Instrument>) {
            return build_instrument(index, kind.track);
          } else if constexpr (std::is_same_v<K, NodeKind::AudioClips>) {
            return build_clips(index, kind.track);
          } else if constexpr (std::is_same_v<K, NodeKind::Effect>) {
            return build_effect(index, gnode, kind);
          } else if constexpr (std::is_same_v<K, NodeKind::Fader>) {
            return build_fader(index, kind.strip);
          } else if constexpr (std::is_same_v<K, NodeKind::Send>) {
            // Decibels to linear gain: -6 dB gives 10^(-0.3) ≈ 0.501.
            node.exec = SendExec{static_cast<float>(std::pow(10.0, kind.gain_db / 20.0))};
            return {};
          } else if constexpr (std::is_same_v<K, NodeKind::Sum>) {
            node.exec = SumExec{};
            return {};
          } else if constexpr (std::is_same_v<K, NodeKind::LatencyDelay>) {
            DelayExec d;
            d.left.assign(kind.samples, 0.0f);
            d.right.assign(kind.samples, 0.0f);
            node.exec = std::move(d);
            return {};
          } else if constexpr (std::is_same_v<K, NodeKind::Limiter>) {
            node.exec = LimiterExec{std::make_unique<tonvel_dsp::effects::limiter_core::LimiterCore>(
                gnode.latency, static_cast<float>(rate), kLimiterRelease,
                static_cast<float>(kind.ceiling_db))};
            return {};
          } else {
            // Every kind not matched above is treated as the output; if there are several, the
            // last one in order sets output_buffer.
            node.exec = OutputExec{};
            out.output_buffer = node.output;
            return {};
          }
        },
        gnode.kind.value);
    if (!built) return built;
    // Checked after the node is built, so a build error is reported ahead of a channel mismatch.
    // Nodes with no input (channels_in 0) pass.
    if (gnode.channels_out != kStereo || (gnode.channels_in != 0 && gnode.channels_in != kStereo)) {
      return std::unexpected("the engine runs stereo graphs only");
    }
  }
  return {};
}

void PreparedProgram::Preparation::sort_events() {
  // The sort is stable, so events equal on all four keys keep their scheduling order. At one time,
  // kinds are ordered by their enum value.
  std::stable_sort(out.events.begin(), out.events.end(),
                   [](const ScheduledEvent& a, const ScheduledEvent& b) {
                     if (a.time != b.time) return a.time < b.time;
                     if (a.kind != b.kind) return a.kind < b.kind;
                     if (a.note_id != b.note_id) return a.note_id < b.note_id;
                     return a.node < b.node;
                   });
}

// Tracks pass their instrument model to build_lanes, while buses and the master pass none. The
// first failing strip ends the step.
Step PreparedProgram::Preparation::build_all_lanes() {
  for (const auto& t : program.tracks) {
    std::optional<std::string> model;
    if (t.instrument) model = t.instrument->model;
    if (auto built = build_lanes({kTrackStrip, t.id}, t.automation, model); !built) return built;
  }
  for (const auto& b : program.buses) {
    if (auto built = build_lanes({kBusStrip, b.id}, b.automation, std::nullopt); !built) return built;
  }
  if (auto built = build_lanes({kMasterStrip, 0}, program.master.automation, std::nullopt); !built) {
    return built;
  }
  auto& bp = out.breakpoints;
  // Breakpoints from all strips are merged into one sorted list without duplicates.
  std::sort(bp.begin(), bp.end());
  bp.erase(std::unique(bp.begin(), bp.end()), bp.end());
  return {};
}

void PreparedProgram::Preparation::find_stems(std::optional<std::uint32_t> master_sum,
                                              const std::vector<std::uint32_t>& buffer_of) {
  // Nothing is collected unless stems were asked for and the graph has a master sum.
  if (!options.stems || !master_sum) return;
  std::vector<std::uint32_t> inputs;
  for (const auto& e : graph.edges) {
    if (e.to == *master_sum) inputs.push_back(e.from);
  }
  // Sorted by source node id, so stems come out in an order that does not depend on edge order.
  std::sort(inputs.begin(), inputs.end());
  for (std::uint32_t direct : inputs) {
    std::uint32_t at = direct;
    // Back through latency compensation to the strip's own node.
    while (std::holds_alternative<NodeKind::LatencyDelay>(graph.nodes[at].kind.value)) {
      auto edge = std::find_if(graph.edges.begin(), graph.edges.end(),
                               [&](const auto& e) { return e.to == at; });
      if (edge == graph.edges.end()) break;
      at = edge->from;
    }
    const auto& kind = graph.nodes[at].kind.value;
    std::optional<StripId> strip;
    if (const auto* f = std::get_if<NodeKind::Fader>(&kind)) strip = StripId::of(f->strip);
    if (const auto* s = std::get_if<NodeKind::Send>(&kind)) strip = StripId::of(s->from);
    // Only inputs traced back to a fader or a send become stems. The strip comes from the traced
    // node, but the latency and buffer come from the direct input that the master sum reads.
    if (strip) out.stems.push_back({*strip, graph.nodes[direct].total_latency, buffer_of[direct]});
  }
}

void PreparedProgram::Preparation::finish(std::uint32_t buffer_count) {
  PreparedProgram& p = out;
  // Events are sorted by now, so back() holds the latest time and the program runs at least until
  // its last event.
  std::uint64_t end = seconds_to_samples(program.end_sec, rate);
  if (!p.events.empty()) end = std::max(end, p.events.back().time);
  p.end_samples = end;
  p.buffers.assign(buffer_count, StereoBuffer{});
  p.beat_grid = plan::beat_grid(program, rate);

  // Rough memory estimate: delay lines cost 8 bytes per sample across two float channels, limiters
  // 20 bytes per lookahead sample, and effect dry buffers 8 bytes per latency sample. Each buffer
  // adds 512 bytes, each event 48, and each lane point or grid entry 16.
  std::uint64_t bytes = clip_bytes;
  for (const Node& node : p.nodes) {
    if (const auto* d = std::get_if<DelayExec>(&node.exec)) bytes += d->left.size() * 8;
    if (const auto* l = std::get_if<LimiterExec>(&node.exec)) bytes += l->limiter->lookahead() * 20ull;
    if (const auto* fx = std::get_if<EffectExec>(&node.exec)) bytes += fx->latency * 8ull;
  }
  bytes += static_cast<std::uint64_t>(buffer_count) * 512;
  bytes += p.events.size() * 48;
  for (const Lane& lane : p.lanes) bytes += lane.points.size() * 16;
  bytes += p.beat_grid.size() * 16;

  ProgramInfo& info = p.info;
  for (const StripState& s : p.strips) {
    StripInfo si;
    si.strip = s.strip;
    if (s.strip.kind == kTrackStrip) {
      const auto* track = track_by_id(s.strip.number);
      // Never null here, since every track strip was made from program.tracks.
      si.name = track->name;
      if (track->instrument) si.model = track->instrument->model;
      for (const auto& entry : p.instrument_index) {
        // Parameter names come from the first instrument node of this track that has an engine
        // descriptor.
        if (entry.track == s.strip.number && engine_descs[entry.node]) {
          si.params = param_names(engine_descs[entry.node]->params);
          break;
        }
      }
    } else if (s.strip.kind == kBusStrip) {
      for (const auto& b : program.buses) {
        if (b.id == s.strip.number) {
          si.name = b.name;
          break;
        }
      }
    } else {
      si.name = "Master";
    }
    // effect_infos is in node-build order, so each strip lists its effects in processing order.
    for (const auto& [strip, effect] : effect_infos) {
      if (strip.same(s.strip)) si.effects.push_back(effect);
    }
    info.strips.push_back(std::move(si));
  }
  info.end_samples = p.end_samples;
  info.nodes = p.nodes.size();
  info.buffers = buffer_count;
  info.events = p.events.size();
  info.lanes = p.lanes.size();
  info.estimated_bytes = bytes;
  info.sample_rate = rate;
  info.latency = graph.total_latency;

  p.recompute_any_solo();
  p.tempo_map = program.tempo_map;
  p.signatures = program.signatures;
  p.tuning_hz = program.tuning_hz;
  p.sample_rate = rate;
  p.latency = graph.total_latency;
  // Smoothing factors for each block size, with 5 ms (faders) and 300 ms (meters) time constants.
  // At 48000 Hz and 240 frames, fader_approach is 1 - e^-1 ≈ 0.632 and meter_retention is
  // e^(-240/14400) ≈ 0.983. Entry 0 is not written here.
  for (std::size_t frames = 1; frames <= kBlockFrames; ++frames) {
    const double f = static_cast<double>(frames);
    p.fader_approach[frames] = 1.0 - std::exp(-f / (0.005 * rate));
    p.meter_retention[frames] = std::exp(-f / (0.3 * rate));
  }
}

std::expected<PreparedProgram, std::string> PreparedProgram::prepare(
    const tonvel_ir::music::Program& program, const tonvel_ir::graph::DspGraph& graph,
    std::uint32_t sample_rate, std::size_t max_block, AssetProvider& assets,
    const PrepareOptions& options) {
  // Same as prepare_with, using a default RegistryFactory.
  RegistryFactory factory;
  return prepare_with(program, graph, sample_rate, max_block, assets, options, factory);
}

std::expected<PreparedProgram, std::string> PreparedProgram::prepare_with(
    const tonvel_ir::music::Program& program, const tonvel_ir::graph::DspGraph& graph,
    std::uint32_t sample_rate, std::size_t max_block, AssetProvider& assets,
    const PrepareOptions& options, Factory& factory) {
  PreparedProgram p;
  // prep holds references to p and the inputs and writes into p. The empty braces start
  // engine_descs and effect_infos empty, and clip_bytes starts at 0.
  Preparation prep{program, graph, sample_rate, assets, options, factory, p, {}, {}, 0};
  if (auto ok = prep.check_inputs(max_block); !ok) return std::unexpected(std::move(ok.error()));
  prep.build_strips();

  // Stems keep the buffers of the master sum's inputs alive.
  std::optional<std::uint32_t> master_sum;
  // Only the first Sum on the master strip is taken as the master sum.
  for (const auto& node : graph.nodes) {
    const auto* sum = std::get_if<NodeKind::Sum>(&node.kind.value);
    if (sum && StripId::of(sum->strip).kind == kMasterStrip) {
      master_sum = node.id;
      break;
    }
  }
  std::vector<bool> kept(graph.nodes.size(), false);
  if (options.stems && master_sum) {
    for (const auto& e : graph.edges) {
      if (e.to == *master_sum) kept[e.from] = true;
    }
  }
  // kept is indexed by graph node id, like buffer_of.
  const BufferAssignment buffers = assign_buffers(graph, kept);

  bool has_output = false;
  for (const auto& node : graph.nodes) {
    has_output = has_output || std::holds_alternative<NodeKind::Output>(node.kind.value);
  }
  if (auto ok = prep.build_nodes(buffers.buffer_of); !ok) return std::unexpected(std::move(ok.error()));
  // Checked only after build_nodes succeeds, so node errors are reported ahead of a missing
  // output.
  if (!has_output) return std::unexpected("graph has no output");
  // Must run before finish, which takes the end time from the last event.
  prep.sort_events();
  if (auto ok = prep.build_all_lanes(); !ok) return std::unexpected(std::move(ok.error()));
  prep.find_stems(master_sum, buffers.buffer_of);
  prep.finish(buffers.count);
  return p;
}

}  // namespace tonvel_runtime::plan
