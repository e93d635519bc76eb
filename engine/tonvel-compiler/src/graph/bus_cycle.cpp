#include "tonvel_compiler/graph/bus_cycle.hpp"

#include <algorithm>
#include <variant>

namespace tonvel_compiler::graph::bus_cycle {
namespace {

// The target number `i` of a bus: its sends in order, then its output bus.
// Nothing once they are exhausted (the master is no target).
std::optional<std::uint32_t> target(const tonvel_ir::music::Bus& bus, std::size_t i) {
  if (i < bus.sends.size()) return bus.sends[i].bus;
  if (i == bus.sends.size()) {
    if (const auto* to = std::get_if<tonvel_ir::music::Output::ToBus>(&bus.output.value)) {
      return to->bus;
    }
  }
  return std::nullopt;
}

struct Frame {
  std::uint32_t bus;
  std::size_t next_target;
};

}  // namespace

std::optional<std::vector<std::uint32_t>> visit(std::uint32_t bus,
                                                const std::vector<tonvel_ir::music::Bus>& buses,
                                                std::vector<State>& state) {
  // `path` lists the buses on the current path, in the order entered; the
  // frames pair each with the position of its next target.
  std::vector<std::uint32_t> path{bus};
  std::vector<Frame> frames{{bus, 0}};
  state[bus] = State::OnPath;
  while (!frames.empty()) {
    Frame& top = frames.back();
    std::optional<std::uint32_t> next = target(buses[top.bus], top.next_target++);
    if (!next) {
      state[top.bus] = State::Done;
      path.pop_back();
      frames.pop_back();
      continue;
    }
    switch (state[*next]) {
      case State::Unvisited:
        state[*next] = State::OnPath;
        path.push_back(*next);
        frames.push_back({*next, 0});
        break;
      case State::OnPath: {
        auto first = std::find(path.begin(), path.end(), *next);
        std::vector<std::uint32_t> loop(first, path.end());
        loop.push_back(*next);
        return loop;
      }
      case State::Done:
        break;
    }
  }
  return std::nullopt;
}

}  // namespace tonvel_compiler::graph::bus_cycle
