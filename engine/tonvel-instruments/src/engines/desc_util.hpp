#pragma once
// Shorthands for the engine descriptor tables.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_instruments/params/resolve.hpp"
#include "tonvel_ir/music/note.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_instruments::engines {

using tonvel_ir::registry::EngineDesc;
using tonvel_ir::registry::ParamDesc;
using U = tonvel_ir::registry::ParamUnit;
using A = tonvel_ir::music::Articulation;

struct EngineHeader {
  std::string_view model, title, family, method, doc;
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
  for (const A a : h.articulations) d.articulations.emplace_back(tonvel_ir::music::articulation_name(a));
  return d;
}

inline void append(std::vector<ParamDesc>& to, std::vector<ParamDesc> more) {
  for (auto& p : more) to.push_back(std::move(p));
}

}  // namespace tonvel_instruments::engines
