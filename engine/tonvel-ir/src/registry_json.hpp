#pragma once
// JSON objects of single registry records, the pieces of the registry
// document; exposed inside the module for the document's tests.

#include "tonvel_base/json_writer.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_ir::registry {

void write_param(tonvel_base::JsonWriter& w, const ParamDesc& p);
void write_preset(tonvel_base::JsonWriter& w, const PresetDesc& p);
void write_port(tonvel_base::JsonWriter& w, const PortDesc& p);
void write_engine(tonvel_base::JsonWriter& w, const EngineDesc& e);
void write_effect(tonvel_base::JsonWriter& w, const EffectDesc& e);
void write_patch_node(tonvel_base::JsonWriter& w, const PatchNodeDesc& n);

}  // namespace tonvel_ir::registry
