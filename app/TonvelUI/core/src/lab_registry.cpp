/*
 * Decodes the library's registry JSON into a LabRegistry once per process, and looks up engines,
 * patch nodes, effects and engine params by name. Text that fails to parse or to read as a
 * registry gives an empty registry instead of an error.
 */
#include "tonvel_ui/core/lab_registry.hpp"

#include <mutex>
#include <vector>

#include "tonvel_base/json_read.hpp"
#include "tonvel_bridge/library.hpp"

namespace tonvel_ui::core {

namespace {

// A linear scan that returns the first entry whose key member equals name, so with duplicates the
// earlier entry wins. It returns null when nothing matches.
template <typename Entry, typename Key>
const Entry* first_named(const std::vector<Entry>& entries, Key Entry::*key, std::string_view name) {
  for (const Entry& e : entries)
    if (e.*key == name) return &e;
  return nullptr;
}

}  // namespace

LabRegistry decode_lab_registry(std::string_view text) {
  auto document = tonvel_base::JsonDocument::parse(text);
  if (!document) return {};
  auto registry = tonvel_bridge::read_registry_by<tonvel_bridge::kLabRegistryRules>(document->root());
  if (!registry) return {};
  return LabRegistry{std::move(*registry)};
}

const LabRegistry& LabRegistry::shared() {
  static std::once_flag once;
  static LabRegistry registry;
  // call_once makes concurrent first callers wait for the decode to finish. The returned reference
  // stays valid for the rest of the process.
  std::call_once(once, [] { registry = decode_lab_registry(tonvel_bridge::TonvelLibrary::registry_json()); });
  return registry;
}

const LabEngine* LabRegistry::engine(std::string_view model) const {
  return first_named(engines, &LabEngine::model, model);
}
const LabPatchNode* LabRegistry::node(std::string_view kind) const {
  return first_named(patch_nodes, &LabPatchNode::kind, kind);
}
const LabEffect* LabRegistry::effect(std::string_view kind) const {
  return first_named(effects, &LabEffect::kind, kind);
}

const LabParam* engine_param(const LabEngine& engine, std::string_view name) {
  return first_named(engine.params, &LabParam::name, name);
}

}  // namespace tonvel_ui::core
