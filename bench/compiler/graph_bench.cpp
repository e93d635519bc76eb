// Building the mixing graph of a large mix: many tracks, each with insert
// effects and sends into a web of buses that feed one another.

#include <benchmark/benchmark.h>

#include <string>

#include "tonvel_compiler/graph/build_graph_with.hpp"
#include "tonvel_compiler/registry.hpp"

namespace {

using tonvel_ir::music::EffectSpec;
using tonvel_ir::music::Output;
using tonvel_ir::music::Program;

EffectSpec effect(const char* kind) {
  EffectSpec e;
  e.kind = kind;
  return e;
}

// `tracks` tracks with three effects (one of them a limiter, which delays)
// and two sends each; tracks / 8 buses chained into groups of four.
Program mix(std::uint32_t tracks) {
  Program p = Program::empty("bench");
  const std::uint32_t buses = std::max<std::uint32_t>(tracks / 8, 1);
  for (std::uint32_t b = 0; b < buses; ++b) {
    tonvel_ir::music::Bus bus;
    bus.id = b;
    bus.name = "bus" + std::to_string(b);
    bus.effects = {effect("eq"), effect("reverb")};
    // Buses feed the next one inside each group of four, never backwards.
    bus.output = (b % 4 != 3 && b + 1 < buses) ? Output::to_bus(b + 1) : Output::master();
    p.buses.push_back(std::move(bus));
  }
  for (std::uint32_t t = 0; t < tracks; ++t) {
    tonvel_ir::music::Track track;
    track.id = t;
    track.name = "track" + std::to_string(t);
    track.effects = {effect("eq"), effect("compressor"), t % 3 == 0 ? effect("limiter") : effect("delay")};
    track.sends = {{t % buses, -6.0, t % 2 == 0}, {(t * 7 + 3) % buses, -12.0, false}};
    track.output = t % 5 == 0 ? Output::to_bus(t % buses) : Output::master();
    p.tracks.push_back(std::move(track));
  }
  p.master.effects = {effect("eq"), effect("compressor")};
  return p;
}

void BM_BuildGraph(benchmark::State& state) {
  const Program p = mix(static_cast<std::uint32_t>(state.range(0)));
  const auto& registry = tonvel_compiler::registry();
  std::size_t nodes = 0;
  for (auto _ : state) {
    auto graph = tonvel_compiler::graph::build_graph_with(p, 48000, registry, false);
    if (!graph) state.SkipWithError("graph build failed");
    nodes = graph ? graph->nodes.size() : 0;
    benchmark::DoNotOptimize(graph);
  }
  state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_BuildGraph)->Arg(16)->Arg(256)->Arg(2048)->Unit(benchmark::kMicrosecond);

}  // namespace
