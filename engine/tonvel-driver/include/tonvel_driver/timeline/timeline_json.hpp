#pragma once
// The timeline document: a flat, display-ready view of one compiled program
// (tempo, metres, generated bars with their beat times, markers, and every
// track, bus and the master with notes, clips, effects and automation), all
// times already in seconds, so that the studio's views never do musical-time
// arithmetic. Every object's keys are written in ascending byte order;
// rationals are exact {"den","num"} objects; non-finite doubles are null.
//
// Users: the compile result document, the "timeline" JSON export and the
// command-line tool. The document is streamed, so a composition of a
// million notes is never held as a tree.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tonvel_base/json_writer.hpp"
#include "tonvel_driver/source.hpp"
#include "tonvel_ir/diag/span.hpp"
#include "tonvel_ir/music/program.hpp"

namespace tonvel_driver::timeline {

// Gives the name of a span's source file; called once per note.
using SpanFileName = std::function<std::string(const tonvel_ir::diag::Span&)>;

// The bar list stops after this many bars, so that a degenerate program
// (a 1/64 metre over hours) still gives a bounded document.
inline constexpr std::uint32_t kMaxBars = 20000;
// Beat times written per bar; "beats" itself is not capped.
inline constexpr std::uint32_t kMaxBeatTimes = 64;

// Streams the document into `w`. The program is only read; this cannot fail.
void timeline_json(tonvel_base::JsonWriter& w, const tonvel_ir::music::Program& program,
                   const SpanFileName& file_name);

// The whole document as text, compact for the engine library's callers or
// indented for the command-line tool.
std::string timeline_json(const tonvel_ir::music::Program& program, const SpanFileName& file_name,
                          tonvel_base::JsonLayout layout = tonvel_base::JsonLayout::Compact);

// About how many bytes the compact document of `program` takes, so that a
// caller writing it into one string can reserve them once: growing a string
// of hundreds of megabytes by doubling copies it again and again.
std::size_t timeline_size_hint(const tonvel_ir::music::Program& program);

// The file-name function the engine library passes: the display name of the
// compile's source number `file`, or "" when the number is past the list.
// `sources` must outlive the returned function.
SpanFileName source_list_names(const SourceList& sources);

// "F# minor", "Bb major", "C major pentatonic"; nothing without a key.
std::optional<std::string> key_name(const tonvel_ir::music::Program& program);

// Where a strip goes: "master" without an output bus, else the name of the
// first bus with that id, else "bus {id}".
std::string output_name(const tonvel_ir::music::Program& program, std::optional<std::uint32_t> bus);

}  // namespace tonvel_driver::timeline
