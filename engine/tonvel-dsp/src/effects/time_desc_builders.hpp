/*
 * desc copies its strings and numbers into a registry EffectDesc and moves the parameter and
 * preset vectors into it, while preset turns a list of name/value pairs into a PresetDesc, keeping
 * their order.
 */
#pragma once
// Temporary stand-ins for the shared descriptor builders.

#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "tonvel_ir/registry.hpp"

namespace tonvel_dsp::effects::tmp {

// The name becomes the record's kind. Latency is stored both in seconds and in samples, each as
// given, with no check of one against the other.
inline tonvel_ir::registry::EffectDesc desc(std::string_view name, std::string_view title,
                                            std::string_view category, std::string_view doc,
                                            double latency_seconds, double default_mix,
                                            std::vector<tonvel_ir::registry::ParamDesc> params,
                                            std::vector<tonvel_ir::registry::PresetDesc> presets,
                                            uint32_t latency_samples) {
  tonvel_ir::registry::EffectDesc d;
  d.kind = name;
  d.title = title;
  d.category = category;
  d.doc = doc;
  d.params = std::move(params);
  d.presets = std::move(presets);
  d.latency.seconds = latency_seconds;
  d.latency.samples = latency_samples;
  d.default_mix = default_mix;
  return d;
}

inline tonvel_ir::registry::PresetDesc preset(
    std::string_view name, std::string_view doc,
    std::initializer_list<std::pair<std::string_view, double>> rows) {
  tonvel_ir::registry::PresetDesc p;
  p.name = name;
  p.doc = doc;
  // Each key is copied into an owned std::string, so the preset does not depend on the viewed text
  // living on. Duplicate keys stay as separate entries.
  for (const auto& [k, v] : rows) p.values.emplace_back(std::string(k), v);
  return p;
}

}  // namespace tonvel_dsp::effects::tmp
