#pragma once
// export <file> -o <path>: the composition as a Standard MIDI File or a
// MusicXML score, by the output's extension. import <file.mid>: Tonvel
// source that plays a MIDI file on one instrument.

#include "tonvel_cli/args.hpp"
#include "tonvel_cli/failure.hpp"

namespace tonvel_cli {

[[nodiscard]] Outcome cmd_export(const Args& args);
[[nodiscard]] Outcome cmd_import(const Args& args);

}  // namespace tonvel_cli
