/*
 * Checks a program's routing before any graph node is made. One check reports each track and bus
 * whose sends or output name a bus index out of range. The other walks buses depth first through
 * bus_cycle::visit, sharing one state vector so no bus is entered twice, and reports only the
 * first loop found, naming its buses in order.
 */
#include "routing_check.hpp"

#include <fmt/format.h>

#include <string>
#include <variant>

#include "tonvel_compiler/graph/bus_cycle.hpp"

namespace tonvel_compiler::graph {

using tonvel_ir::diag::Diagnostic;
using tonvel_ir::music::Output;

namespace {

// True at the first out-of-range send or when the output bus is out of range; with 3 buses, a send
// to bus 3 is missing.
template <typename Strip>
bool routes_to_missing_bus(const Strip& strip, std::size_t bus_count) {
  for (const auto& send : strip.sends) {
    if (send.bus >= bus_count) return true;
  }
  const auto* to = std::get_if<Output::ToBus>(&strip.output.value);
  return to != nullptr && to->bus >= bus_count;
}

}  // namespace

std::vector<Diagnostic> missing_bus_errors(const tonvel_ir::music::Program& program) {
  const std::size_t bus_count = program.buses.size();
  std::vector<Diagnostic> errors;
  // Tracks are reported before buses, with at most one error per strip however many of its targets
  // are missing.
  for (const auto& track : program.tracks) {
    if (routes_to_missing_bus(track, bus_count)) {
      errors.push_back(Diagnostic::error(
          "G5010", track.span,
          fmt::format("track '{}' is routed to a bus that does not exist", track.name)));
    }
  }
  for (const auto& bus : program.buses) {
    if (routes_to_missing_bus(bus, bus_count)) {
      errors.push_back(Diagnostic::error(
          "G5010", bus.span,
          fmt::format("bus '{}' is routed to a bus that does not exist", bus.name)));
    }
  }
  return errors;
}

std::vector<Diagnostic> bus_loop_errors(const tonvel_ir::music::Program& program) {
  const auto& buses = program.buses;
  std::vector<bus_cycle::State> state(buses.size(), bus_cycle::State::Unvisited);
  for (std::uint32_t b = 0; b < buses.size(); ++b) {
    // Buses reached by an earlier walk are already done and are skipped.
    if (state[b] != bus_cycle::State::Unvisited) continue;
    auto loop = bus_cycle::visit(b, buses, state);
    if (!loop) continue;

    std::string names;
    for (std::size_t i = 0; i < loop->size(); ++i) {
      // For a loop [A, B, A] the message reads "A → B → A".
      if (i > 0) names += " \u2192 ";
      names += buses[(*loop)[i]].name;
    }
    // The error points at the bus the loop starts from; the suggestion and related notes are added
    // by rebuilding the diagnostic.
    Diagnostic d = Diagnostic::error("G5001", buses[loop->front()].span,
                                     fmt::format("bus routing forms a loop: {}", names));
    d = with_suggestion(
        std::move(d),
        "audio buses cannot feed back into themselves; remove one of the sends or outputs");
    // The closing repeat of the first bus is not listed again.
    for (std::size_t i = 1; i + 1 < loop->size(); ++i) {
      d = with_related(std::move(d), buses[(*loop)[i]].span, "part of the loop");
    }
    // Returning here stops at the first loop.
    return {std::move(d)};
  }
  return {};
}

}  // namespace tonvel_compiler::graph
