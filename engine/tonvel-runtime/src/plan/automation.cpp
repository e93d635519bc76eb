// Automation of a strip becomes lanes with their points in samples.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <variant>

#include "preparation.hpp"
#include "tonvel_runtime/plan/seconds.hpp"

namespace tonvel_runtime::plan {

namespace {

using tonvel_ir::music::AutomationTarget;

// The name under which an effect lane drives the dry/wet mix.
constexpr std::string_view kMixParam = "mix";

// Gives the position of the first match of `name` in `names`, or nullopt when there is none.
std::optional<std::uint32_t> param_position(const std::vector<std::string>& names,
                                            std::string_view name) {
  auto it = std::find(names.begin(), names.end(), name);
  if (it == names.end()) return std::nullopt;
  return static_cast<std::uint32_t>(it - names.begin());
}

}  // namespace

// Turns each entry with points into a Lane on out.lanes and adds every point's sample time to
// out.breakpoints. The first failing entry returns its message. Lanes pushed for earlier entries
// stay in out.
Step PreparedProgram::Preparation::build_lanes(
    StripId strip, const std::vector<tonvel_ir::music::AutomationLane>& automation,
    const std::optional<std::string>& model) {
  // An unknown strip fails the whole call before any entry is examined.
  auto strip_at = strip_index(strip);
  if (!strip_at) return std::unexpected(fmt::format("graph references missing strip {}", strip.text()));

  for (const auto& entry : automation) {
    // An entry with no points produces no lane at all.
    if (entry.points.empty()) continue;
    Lane lane;
    // On success the visitor has set lane.target and lane.index, and also lane.param for parameter
    // targets.
    std::expected<void, std::string> target = std::visit(
        [&](const auto& t) -> Step {
          using T = std::decay_t<decltype(t)>;
          if constexpr (std::is_same_v<T, AutomationTarget::Gain>) {
            lane.target = LaneTarget::StripGain;
            lane.index = *strip_at;
          } else if constexpr (std::is_same_v<T, AutomationTarget::Pan>) {
            lane.target = LaneTarget::StripPan;
            lane.index = *strip_at;
          } else if constexpr (std::is_same_v<T, AutomationTarget::EffectParam>) {
            // The effect's node is matched by both strip and position, and lane.index then names
            // that node.
            auto node = std::find_if(out.effect_index.begin(), out.effect_index.end(),
                                     [&](const EffectEntry& e) {
                                       return e.strip.same(strip) && e.position == t.index;
                                     });
            if (node == out.effect_index.end()) {
              return std::unexpected(
                  fmt::format("automation targets missing effect {} of {}", t.index, strip.text()));
            }
            lane.index = node->node;
            // The mix target returns before the parameter table is searched, so it never needs a
            // parameter called mix, and lane.param stays unset.
            if (t.param == kMixParam) {
              lane.target = LaneTarget::EffectMix;
              return {};
            }
            // The strip's effects in processing order, by position.
            const EffectInfo* info = nullptr;
            std::uint32_t seen = 0;
            // Only this strip's entries are counted: if the strip's effects A and B are
            // interleaved with other strips' effects, t.index 1 picks B.
            for (const auto& [s, effect] : effect_infos) {
              if (!s.same(strip)) continue;
              if (seen++ == t.index) {
                info = &effect;
                break;
              }
            }
            if (info == nullptr) return std::unexpected("automation targets a missing effect");
            auto param = param_position(info->params, t.param);
            if (!param) {
              return std::unexpected(
                  fmt::format("effect '{}' has no parameter '{}'", info->name, t.param));
            }
            lane.target = LaneTarget::EffectParam;
            lane.param = *param;
          } else {
            // This remaining alternative drives an instrument parameter. Only track strips
            // qualify, because strip.number is matched against InstrumentEntry::track.
            if (strip.kind != kTrackStrip) {
              return std::unexpected("instrument automation outside a track");
            }
            auto node = std::find_if(out.instrument_index.begin(), out.instrument_index.end(),
                                     [&](const InstrumentEntry& e) { return e.track == strip.number; });
            if (node == out.instrument_index.end()) {
              return std::unexpected("instrument automation on a track without instrument");
            }
            // The model name is used only in the error messages.
            const std::string model_name = model.value_or("");
            const auto& desc = engine_descs[node->node];
            if (!desc) {
              return std::unexpected(
                  fmt::format("engine '{}' publishes no parameter table", model_name));
            }
            auto param = std::find_if(desc->params.begin(), desc->params.end(),
                                      [&](const auto& p) { return p.name == t.param; });
            if (param == desc->params.end()) {
              return std::unexpected(
                  fmt::format("engine '{}' has no parameter '{}'", model_name, t.param));
            }
            lane.target = LaneTarget::InstrumentParam;
            lane.index = node->node;
            // lane.param is the parameter's position in the engine's parameter table.
            lane.param = static_cast<std::uint32_t>(param - desc->params.begin());
          }
          return {};
        },
        entry.target.value);
    if (!target) return target;

    lane.points.reserve(entry.points.size());
    for (const auto& point : entry.points) {
      const LanePoint p{seconds_to_samples(point.at_sec, rate), static_cast<float>(point.value),
                        point.curve};
      // Times are compared after rounding to samples. Equal times pass, so two points may share a
      // sample; only a decrease fails.
      if (!std::isfinite(p.value) || (!lane.points.empty() && p.time < lane.points.back().time)) {
        return std::unexpected("automation points must be sorted and finite");
      }
      lane.points.push_back(p);
      // breakpoints gathers the times of every lane, unsorted and possibly repeated.
      out.breakpoints.push_back(p.time);
    }
    out.lanes.push_back(std::move(lane));
  }
  return {};
}

}  // namespace tonvel_runtime::plan
