#include "strips.hpp"

#include <algorithm>
#include <variant>

namespace tonvel_compiler::graph {
namespace {

// Marks the buses the strip sends or outputs to; true when one was new.
template <typename Strip>
bool mark_targets(const Strip& strip, std::vector<bool>& used) {
  bool changed = false;
  auto mark = [&](std::uint32_t bus) {
    changed = changed || !used[bus];
    used[bus] = true;
  };
  for (const auto& send : strip.sends) mark(send.bus);
  if (const auto* to = std::get_if<tonvel_ir::music::Output::ToBus>(&strip.output.value)) {
    mark(to->bus);
  }
  return changed;
}

}  // namespace

StripChoice choose_strips(const tonvel_ir::music::Program& program, bool apply_mute_solo) {
  const auto& tracks = program.tracks;
  const auto& buses = program.buses;
  StripChoice choice{std::vector<bool>(tracks.size(), true),
                     std::vector<bool>(buses.size(), false)};

  if (apply_mute_solo) {
    const bool any_solo =
        std::any_of(tracks.begin(), tracks.end(), [](const auto& t) { return t.solo; });
    for (std::size_t i = 0; i < tracks.size(); ++i) {
      choice.tracks[i] = !tracks[i].mute && (!any_solo || tracks[i].solo);
    }
  }

  for (std::size_t i = 0; i < tracks.size(); ++i) {
    if (choice.tracks[i]) mark_targets(tracks[i], choice.buses);
  }
  // A chain of n buses needs at most n passes to reach its end; a pass that
  // marks nothing new means the rest would not either.
  bool changed = true;
  for (std::size_t pass = 0; pass < buses.size() && changed; ++pass) {
    changed = false;
    for (std::size_t b = 0; b < buses.size(); ++b) {
      if (choice.buses[b] && !(apply_mute_solo && buses[b].mute)) {
        changed = mark_targets(buses[b], choice.buses) || changed;
      }
    }
  }
  if (apply_mute_solo) {
    for (std::size_t b = 0; b < buses.size(); ++b) {
      if (buses[b].mute) choice.buses[b] = false;
    }
  }
  return choice;
}

}  // namespace tonvel_compiler::graph
