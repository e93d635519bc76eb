#pragma once
// Compact JSON objects of single registry records, the pieces of the registry
// document; exposed inside the module for the document's tests.

#include <string>

#include "tonvel_ir/registry.hpp"

namespace tonvel_ir::registry {

void append_param_json(std::string& out, const ParamDesc& p);
void append_preset_json(std::string& out, const PresetDesc& p);
void append_port_json(std::string& out, const PortDesc& p);
void append_engine_json(std::string& out, const EngineDesc& e);
void append_effect_json(std::string& out, const EffectDesc& e);
void append_patch_node_json(std::string& out, const PatchNodeDesc& n);

}  // namespace tonvel_ir::registry
