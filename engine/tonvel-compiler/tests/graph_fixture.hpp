/*
 * Builds the inputs and readable outputs for the mixing-graph tests without going through the
 * compiler. test_registry gives effects whose latency is set by their name. program gives an empty
 * program with no master limiter. add_track and add_bus append strips whose ids and spans follow
 * from their place in their list. describe and edges turn a built DspGraph into short strings and
 * pairs in the graph's own node and edge order, so a test can compare a whole graph in one
 * EXPECT_EQ.
 */
#pragma once
// Programs and a registry built directly from the records, and a compact
// text of graph nodes, for the mixing-graph tests.

#include <fmt/format.h>

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "tonvel_ir/graph/dsp_graph.hpp"
#include "tonvel_ir/music/program.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_compiler::graph::testing {

using tonvel_ir::diag::Span;
using tonvel_ir::graph::DspGraph;
using tonvel_ir::graph::DspNode;
using tonvel_ir::graph::NodeKind;
using tonvel_ir::music::Bus;
using tonvel_ir::music::EffectSpec;
using tonvel_ir::music::Output;
using tonvel_ir::music::Program;
using tonvel_ir::music::Send;
using tonvel_ir::music::Track;

// Effects with a chosen fixed delay: "lat<N>" delays by N samples.
inline tonvel_ir::registry::Registry test_registry() {
  tonvel_ir::registry::Registry r;
  // Each kind's latency equals its number, so expected totals can be added by hand: lat5 followed
  // by lat7 gives 12.
  for (std::uint32_t n : {0u, 5u, 7u, 10u, 30u}) {
    tonvel_ir::registry::EffectDesc d;
    d.kind = fmt::format("lat{}", n);
    d.latency.samples = n;
    r.effects.push_back(d);
  }
  // Three samples: the '+3' a limiter node shows when a test sets peak_limit_db.
  tonvel_ir::registry::EffectDesc limiter;
  limiter.kind = "limiter";
  limiter.latency.samples = 3;
  r.effects.push_back(limiter);
  return r;
}

// A program with no limiter (a test adds one where it wants it).
inline Program program() {
  Program p = Program::empty("test");
  // With the peak limit cleared, the master has no limiter node; a test that wants one assigns
  // peak_limit_db again.
  p.master.peak_limit_db.reset();
  return p;
}

inline EffectSpec fx(std::string kind) {
  EffectSpec e;
  e.kind = std::move(kind);
  return e;
}

// Appends a track or bus with the next id; spans are distinct per strip.
template <typename Strip>
Strip& add_strip(std::vector<Strip>& list, std::uint32_t span_base, std::string name,
                 std::vector<std::string> effects, Output output) {
  Strip s;
  // The id is the strip's index in its list before the push, so the first track and the first bus
  // are both 0, as Output::to_bus and send expect.
  s.id = static_cast<std::uint32_t>(list.size());
  s.name = std::move(name);
  for (auto& kind : effects) s.effects.push_back(fx(std::move(kind)));
  s.output = output;
  // Tracks start at 100 and buses at 5000, ten apart per id: track 2 gets 120..125 and bus 1 gets
  // 5010..5015. Track spans stay below bus spans for up to 490 tracks.
  s.span = Span{0, span_base + 10 * s.id, span_base + 5 + 10 * s.id};
  list.push_back(std::move(s));
  // The reference points into the vector, so it stays valid only until the next strip is added to
  // the same list.
  return list.back();
}

inline Track& add_track(Program& p, std::string name, std::vector<std::string> effects = {},
                        Output output = Output::master()) {
  return add_strip(p.tracks, 100, std::move(name), std::move(effects), output);
}

inline Bus& add_bus(Program& p, std::string name, std::vector<std::string> effects = {},
                    Output output = Output::master()) {
  return add_strip(p.buses, 5000, std::move(name), std::move(effects), output);
}

inline Send send(std::uint32_t bus, bool pre_fader = false, double gain_db = -6.0) {
  // The aggregate's field order is bus, gain, pre-fader, which differs from this function's
  // parameter order.
  return Send{bus, gain_db, pre_fader};
}

// "id op details" plus the latencies when not zero, e.g.
// "2 effect Track(0)#0 lat5 +5=5".
inline std::string describe(const DspNode& n) {
  std::string text = fmt::format("{} {}", n.id, n.kind.op());
  std::visit(
      [&](const auto& k) {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, NodeKind::Instrument> ||
                      std::is_same_v<K, NodeKind::AudioClips>) {
          text += fmt::format(" {}", k.track);
        } else if constexpr (std::is_same_v<K, NodeKind::Effect>) {
          text += fmt::format(" {}#{} {}", k.strip.text(), k.index, k.spec.kind);
        } else if constexpr (std::is_same_v<K, NodeKind::Fader> || std::is_same_v<K, NodeKind::Sum>) {
          text += " " + k.strip.text();
        } else if constexpr (std::is_same_v<K, NodeKind::Send>) {
          text += fmt::format(" {}->{}{}", k.from.text(), k.to_bus, k.pre_fader ? " pre" : "");
        } else if constexpr (std::is_same_v<K, NodeKind::LatencyDelay>) {
          text += fmt::format(" {}", k.samples);
        } else if constexpr (std::is_same_v<K, NodeKind::Limiter>) {
          text += fmt::format(" {}", k.ceiling_db);
        }
      },
      n.kind.value);
  // A node with no latency of its own and none before it gets no suffix, which keeps sources and
  // dry faders short.
  if (n.latency != 0 || n.total_latency != 0) {
    text += fmt::format(" +{}={}", n.latency, n.total_latency);
  }
  return text;
}

inline std::vector<std::string> describe(const DspGraph& g) {
  std::vector<std::string> out;
  for (const auto& n : g.nodes) out.push_back(describe(n));
  return out;
}

inline std::vector<std::pair<std::uint32_t, std::uint32_t>> edges(const DspGraph& g) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
  for (const auto& e : g.edges) out.emplace_back(e.from, e.to);
  return out;
}

}  // namespace tonvel_compiler::graph::testing
