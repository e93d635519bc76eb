#pragma once
// The program document: the JSON form of a compiled Program, written only
// (the compiler inspector reads it). Keys follow the records' field order;
// absent optionals are null except `patch`, `preset`, `tied_from_previous`
// (written only when true) and `bend` (only when not empty), which are left
// out. Written by streaming, never through a DOM: a program may hold a
// million notes.

#include <string>

#include "tonvel_base/json_writer.hpp"
#include "tonvel_ir/music/program.hpp"

namespace tonvel_ir::music {

// The whole document; the engine library interface uses the pretty layout.
std::string program_json(const Program& program,
                         tonvel_base::JsonLayout layout = tonvel_base::JsonLayout::Pretty);

// Writes the document as the next value of `w`.
void write_program(tonvel_base::JsonWriter& w, const Program& program);

// One effect object, as the program document and the mixing-graph document
// write it.
void write_effect_spec(tonvel_base::JsonWriter& w, const EffectSpec& effect);

}  // namespace tonvel_ir::music
