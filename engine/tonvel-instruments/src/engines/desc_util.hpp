/*
 * Brings the registry and parameter-table names into the engines namespace under short aliases,
 * and turns an EngineHeader into an EngineDesc. engine_desc fills only the header fields; each
 * engine's desc function then sets params and presets on the result.
 */
#pragma once
// Shorthands for the engine descriptor tables.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_dsp/params/param_table.hpp"
#include "engines/common/envelope_params.hpp"
#include "engines/common/vibrato_params.hpp"
#include "params/resolve.hpp"
#include "tonvel_ir/music/note.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_instruments::engines {

using tonvel_ir::registry::EngineDesc;
using tonvel_ir::registry::ParamDesc;
using U = tonvel_ir::registry::ParamUnit;
using A = tonvel_ir::music::Articulation;
using tonvel_dsp::params::choice;
using tonvel_dsp::params::follows;
using tonvel_dsp::params::join;
using tonvel_dsp::params::list;
using tonvel_dsp::params::num;
using tonvel_dsp::params::param_descs;
using tonvel_dsp::params::ParamRow;

// The string views are copied into std::string by engine_desc, so they only need to outlive that
// call.
struct EngineHeader {
  std::string_view model, title, family, method, doc;
  // The note range, copied into d.range; the drum engines give 0 to 127.
  uint8_t low, high;
  bool pitched;
  // The articulations the engine plays differently, named in the descriptor.
  std::vector<A> articulations;
};

inline EngineDesc engine_desc(const EngineHeader& h) {
  EngineDesc d;
  d.model = std::string(h.model);
  d.title = std::string(h.title);
  d.family = std::string(h.family);
  d.method = std::string(h.method);
  d.doc = std::string(h.doc);
  d.range = {h.low, h.high};
  d.pitched = h.pitched;
  // Each articulation becomes its name, kept in the header's order.
  for (const A a : h.articulations) d.articulations.emplace_back(tonvel_ir::music::articulation_name(a));
  return d;
}

}  // namespace tonvel_instruments::engines
