#pragma once
// The instrument resolver of one analysis: a track's instrument name
// resolved into the engine that plays it, the engine's parameter values
// and, for the patch engine, its graph. A name is an instrument definition
// of the program (possibly derived from a base) or directly an engine model
// of the registry. Every definition is resolved once; the outcome, failures
// included, is kept so that later uses report nothing again.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "eval/evaluator.hpp"
#include "tonvel_base/string_map.hpp"
#include "tonvel_ir/music/instrument.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_semantics::instr {

using tonvel_ir::music::InstrumentSpec;

class Resolver {
 public:
  // Both must outlive the resolver.
  Resolver(eval::Evaluator& evaluator, const tonvel_ir::registry::Registry& registry)
      : ev_(evaluator), registry_(registry) {}
  Resolver(const Resolver&) = delete;
  Resolver& operator=(const Resolver&) = delete;

  // The shared `InstrumentSpec` of the instrument `name`, or nullptr when
  // there is none; the problem has then been reported (now or at the first
  // use).
  std::shared_ptr<const InstrumentSpec> resolve(const tonvel_parser::ast::Ident& name);

  eval::Evaluator& ev() { return ev_; }
  const tonvel_ir::registry::Registry& registry() const { return registry_; }

 private:
  friend struct eval::TestSeam;

  eval::Evaluator& ev_;
  const tonvel_ir::registry::Registry& registry_;
  // The outcome of every name resolved so far: null when resolving it failed.
  tonvel_base::StringMap<std::shared_ptr<const InstrumentSpec>> cache_;
  // The names of the definitions being resolved, innermost last.
  std::vector<std::string> stack_;
};

}  // namespace tonvel_semantics::instr
