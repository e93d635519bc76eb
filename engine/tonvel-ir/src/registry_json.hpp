#pragma once
// JSON objects of single registry records, the pieces of the registry
// document; exposed inside the module for the document's tests.

#include "tonvel_ir/registry.hpp"
#include "tonvel_ir/util/json_writer.hpp"

namespace tonvel_ir::registry {

void write_param(util::JsonWriter& w, const ParamDesc& p);
void write_preset(util::JsonWriter& w, const PresetDesc& p);
void write_port(util::JsonWriter& w, const PortDesc& p);
void write_engine(util::JsonWriter& w, const EngineDesc& e);
void write_effect(util::JsonWriter& w, const EffectDesc& e);
void write_patch_node(util::JsonWriter& w, const PatchNodeDesc& n);

}  // namespace tonvel_ir::registry
