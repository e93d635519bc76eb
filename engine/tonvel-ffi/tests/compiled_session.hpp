#pragma once
// A compiler session holding the program of a small composition, as a
// successful compile leaves it, and helpers to read the library's answers.

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "answer.hpp"
#include "compiler/session.hpp"
#include "tonvel_driver/compile.hpp"
#include "tonvel_ffi/tonvel.h"

namespace tonvel_ffi {

// Two instrument tracks (one sending to a bus) for about a second at 120 bpm.
inline const std::string kTwoTracks =
    "composition \"t\" {\n"
    "    tempo 120bpm\n"
    "    bus room {\n        effects { reverb }\n    }\n"
    "    instrument lead: SynthLead {\n        send room -9dB\n"
    "        play C4 duration 1/4\n        play E4 duration 1/4\n    }\n"
    "    instrument bass: FingerBass {\n        play C2 duration 1/2\n    }\n"
    "}\n";

struct SessionDeleter {
  void operator()(TonvelCompiler* s) const { tonvel_compiler_free(s); }
};
using SessionPtr = std::unique_ptr<TonvelCompiler, SessionDeleter>;

// A session whose last compile of `source` succeeded.
inline SessionPtr compiled_session(const std::string& source = kTwoTracks) {
  SessionPtr session(tonvel_compiler_new());
  tonvel_driver::ModuleSource modules("", session->overlays, session->root);
  tonvel_driver::Compiled c = tonvel_driver::compile(session->session, "main", source, modules, std::nullopt);
  EXPECT_TRUE(c.program() != nullptr) << (c.diagnostics().empty() ? "" : c.diagnostics().front().message);
  session->program = c.output.program;
  session->sources = std::move(c.sources);
  session->modules = c.output.modules;
  return session;
}

// The session's program made its own, for a test to change: the compiled
// one is shared with the driver's cache.
inline tonvel_ir::music::Program& own_program(TonvelCompiler& session) {
  auto copy = std::make_shared<tonvel_ir::music::Program>(*session.program);
  tonvel_ir::music::Program& program = *copy;
  session.program = std::move(copy);
  return program;
}

inline nlohmann::json take_json(char* answer) { return nlohmann::json::parse(take(answer)); }

}  // namespace tonvel_ffi
