/*
 * Keeps a fixed table that pairs each effect name with its type's descriptor function and factory,
 * and builds effect descriptors, presets and default settings from table data. create finds a name
 * in the table, builds the effect and sets every parameter to its descriptor's default before
 * returning it. descriptors lists each entry's descriptor in table order, and the effect namespace
 * forwards both.
 */
#include "tonvel_dsp/effects/registry.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "tonvel_dsp/effects/color/bitcrusher.hpp"
#include "tonvel_dsp/effects/color/distortion.hpp"
#include "tonvel_dsp/effects/color/saturation.hpp"
#include "tonvel_dsp/effects/convolution/convolution.hpp"
#include "tonvel_dsp/effects/dynamics/compressor.hpp"
#include "tonvel_dsp/effects/dynamics/expander.hpp"
#include "tonvel_dsp/effects/dynamics/gate.hpp"
#include "tonvel_dsp/effects/dynamics/limiter.hpp"
#include "tonvel_dsp/effects/eq/eq.hpp"
#include "tonvel_dsp/effects/eq/filter.hpp"
#include "tonvel_dsp/effects/reverb/reverb.hpp"
#include "tonvel_dsp/effects/spatial/autopan.hpp"
#include "tonvel_dsp/effects/spatial/stereo_width.hpp"
#include "tonvel_dsp/effects/spatial/tremolo.hpp"
#include "tonvel_dsp/effects/time/chorus.hpp"
#include "tonvel_dsp/effects/time/delay.hpp"
#include "tonvel_dsp/effects/time/flanger.hpp"
#include "tonvel_dsp/effects/time/phaser.hpp"

namespace tonvel_dsp::effects {

namespace {

// One registry row: the name create matches, plus plain function pointers to the type's static
// descriptor and a heap factory, which keep the table constexpr.
struct Entry {
  std::string_view name;
  EffectDesc (*desc)();
  effect::EffectPtr (*make)();
};

// Gives every effect type the same factory signature so it can be stored as a plain function
// pointer.
template <typename T>
effect::EffectPtr make() {
  return std::make_unique<T>();
}

// T must provide a static desc() returning EffectDesc and a default constructor.
template <typename T>
constexpr Entry entry(std::string_view name) {
  return {name, &T::desc, &make<T>};
}

// Registry order. The factory accepts exactly these names.
constexpr std::array kEntries{
    entry<eq::Eq>("eq"),
    entry<eq::Filter>("filter"),
    entry<dynamics::Compressor>("compressor"),
    entry<dynamics::Limiter>("limiter"),
    entry<dynamics::Gate>("gate"),
    entry<dynamics::Expander>("expander"),
    entry<time::Delay>("delay"),
    entry<time::Chorus>("chorus"),
    entry<time::Flanger>("flanger"),
    entry<time::Phaser>("phaser"),
    entry<reverb::Reverb>("reverb"),
    entry<convolution::Convolution>("convolution"),
    entry<color::Distortion>("distortion"),
    entry<color::Saturation>("saturation"),
    entry<color::BitCrusher>("bitcrusher"),
    entry<spatial::StereoWidth>("stereo_width"),
    entry<spatial::Tremolo>("tremolo"),
    entry<spatial::AutoPan>("autopan"),
};

}  // namespace

EffectDesc desc(std::string_view name, std::string_view title, std::string_view category,
                std::string_view doc, double latency_seconds, double default_mix,
                std::vector<ParamDesc> params, std::vector<PresetDesc> presets,
                uint32_t latency_samples) {
  // Copies every view into an owned string, so the arguments need not outlive the descriptor;
  // latency keeps both seconds and samples.
  EffectDesc d;
  d.kind = std::string(name);
  d.title = std::string(title);
  d.category = std::string(category);
  d.doc = std::string(doc);
  d.params = std::move(params);
  d.presets = std::move(presets);
  d.latency = {latency_seconds, latency_samples};
  d.default_mix = default_mix;
  return d;
}

PresetDesc preset(std::string_view name, std::string_view doc, std::span<const PresetRow> rows) {
  PresetDesc p;
  p.name = std::string(name);
  p.doc = std::string(doc);
  p.values.reserve(rows.size());
  // Values keep row order, and duplicate names are kept as separate entries.
  for (const PresetRow& row : rows) p.values.emplace_back(std::string(row.name), row.value);
  return p;
}

PresetDesc preset(std::string_view name, std::string_view doc,
                  std::initializer_list<PresetRow> rows) {
  // Lets callers write preset rows inline by forwarding the list's storage to the span overload.
  return preset(name, doc, std::span<const PresetRow>(rows.begin(), rows.size()));
}

void apply_defaults(effect::Effect& fx, const EffectDesc& d) {
  // Parameter indices are positions in d.params, so the descriptor's order must match the indices
  // the effect's set_param and set_choice expect.
  for (uint32_t i = 0; i < d.params.size(); ++i) {
    const ParamDesc& p = d.params[i];
    // Numeric parameters, and choice parameters without a default_choice, get default_value as a
    // float.
    if (p.unit != ParamUnit::Choice || !p.default_choice) {
      fx.set_param(i, static_cast<float>(p.default_value));
      continue;
    }
    const auto found = std::find(p.choices.begin(), p.choices.end(), *p.default_choice);
    // A default_choice missing from the list falls back to index 0; with choices {a, b, c} and
    // default "b", index 1 is set.
    const auto position = found == p.choices.end() ? 0 : found - p.choices.begin();
    fx.set_choice(i, static_cast<uint32_t>(position));
  }
}

std::vector<EffectDesc> descriptors() {
  std::vector<EffectDesc> out;
  out.reserve(kEntries.size());
  for (const Entry& e : kEntries) out.push_back(e.desc());
  return out;
}

effect::EffectPtr create(std::string_view name) {
  for (const Entry& e : kEntries) {
    if (e.name != name) continue;
    effect::EffectPtr fx = e.make();
    // The descriptor is rebuilt on each create before its defaults are applied.
    apply_defaults(*fx, e.desc());
    return fx;
  }
  // An unknown name gives nullptr; names must match exactly, case included.
  return nullptr;
}

}  // namespace tonvel_dsp::effects

namespace tonvel_dsp::effect {

std::vector<tonvel_ir::registry::EffectDesc> effect_registry() {
  return effects::descriptors();
}

EffectPtr create_effect(std::string_view name) { return effects::create(name); }

}  // namespace tonvel_dsp::effect
