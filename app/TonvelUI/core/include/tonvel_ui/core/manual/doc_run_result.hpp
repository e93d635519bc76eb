#pragma once
// How a manual example fared against its tag: the outcome the code block
// shows after a run, and the one-line texts about a compile and a render.
// Numbers are written without the locale (Qt sets one at start-up).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_bridge/compile_result.hpp"
#include "tonvel_ui/core/manual/doc_code_tag.hpp"

namespace tonvel_ui::core {

struct DocRunResult {
  bool ok = false;  // it behaved as a working example
  std::string summary;
  std::vector<tonvel_bridge::TonvelDiagnostic> diagnostics;
  bool as_documented = false;  // the outcome is what the tag promises
  bool playable = false;
  bool operator==(const DocRunResult&) const = default;
};

// The outcome of compiling `program` (the block's complete program) for a
// block tagged `tag`; `compiled` is none when the compiler did not answer.
DocRunResult doc_run_result(const DocCodeTag& tag, std::string_view program,
                            const std::optional<tonvel_bridge::CompileResult>& compiled);

// The outcome that replaces a run's when its render or decoding fails.
DocRunResult doc_render_failure();

// "Compiles: N note(s), T track(s), D s — compiled in C ms."
std::string doc_compile_line(const tonvel_bridge::CompileResult& compiled);

// "D s · peak P dBFS · L LUFS", one decimal each.
std::string doc_render_line(double duration_seconds, double peak_db, double lufs);

}  // namespace tonvel_ui::core
