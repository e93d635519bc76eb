/*
 * Lists each engine's descriptor and build function, and creates an instrument by dispatching to
 * the row whose model matches. table constructs every row anew on each call, so descriptors and
 * create both build all sixteen descriptors each time. create first rejects a tuning reference
 * that is not finite or lies outside [200, 1000] Hz, then scans the rows in order.
 */
#include "engines/table.hpp"

#include <cmath>

#include <fmt/format.h>

#include "tonvel_base/number_text.hpp"
#include "engines/bass.hpp"
#include "engines/bowed.hpp"
#include "engines/drums.hpp"
#include "engines/fm.hpp"
#include "engines/modal.hpp"
#include "engines/organ.hpp"
#include "engines/piano.hpp"
#include "engines/plucked.hpp"
#include "engines/synth.hpp"
#include "engines/voice.hpp"
#include "engines/winds.hpp"
#include "patch/patch.hpp"

namespace tonvel_instruments::engines {

std::vector<EngineRow> table() {
  std::vector<EngineRow> rows;
  // Sixteen is the number of rows pushed below.
  rows.reserve(16);
  // This order fixes the order descriptors returns. If two rows shared a model, create would take
  // the earlier one.
  rows.push_back({piano::desc(), piano::build});
  rows.push_back({plucked::desc(), plucked::build});
  rows.push_back({bowed::desc(), bowed::build});
  rows.push_back({winds::flute_desc(), winds::flute_build});
  rows.push_back({winds::clarinet_desc(), winds::clarinet_build});
  rows.push_back({winds::brass_desc(), winds::brass_build});
  rows.push_back({organ::desc(), organ::build});
  rows.push_back({bass::desc(), bass::build});
  rows.push_back({synth::desc(), synth::build});
  rows.push_back({fm::desc(), fm::build});
  rows.push_back({drums::kick_desc(), drums::kick_build});
  rows.push_back({drums::snare_desc(), drums::snare_build});
  rows.push_back({drums::hihat_desc(), drums::hihat_build});
  rows.push_back({modal::desc(), modal::build});
  rows.push_back({voice::desc(), voice::build});
  rows.push_back({patch::desc(), patch::build});
  return rows;
}

std::vector<tonvel_ir::registry::EngineDesc> descriptors() {
  std::vector<tonvel_ir::registry::EngineDesc> out;
  // The rows are a temporary, so each descriptor is moved out rather than copied.
  for (auto& row : table()) out.push_back(std::move(row.desc));
  return out;
}

BuildResult create(const InstrumentSpec& spec, double tuning, uint64_t seed) {
  // The negated form also rejects NaN, which fails isfinite: 440 passes, 100 and 1200 are refused.
  if (!(std::isfinite(tuning) && tuning >= 200.0 && tuning <= 1000.0)) {
    return std::unexpected(fmt::format("tuning {} Hz is outside [200, 1000]",
                                       tonvel_base::message_number_text(tuning)));
  }
  for (const EngineRow& row : table()) {
    // The first matching row builds, and gets the tuning and seed unchanged.
    if (row.desc.model == spec.model) return row.build(spec, tuning, seed);
  }
  // Reached only when no row's model matches.
  return std::unexpected(
      fmt::format("instrument '{}': unknown model '{}'", spec.name, spec.model));
}

}  // namespace tonvel_instruments::engines
