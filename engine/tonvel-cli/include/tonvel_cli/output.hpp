#pragma once
// Where the tool's text goes. Standard output carries results: a write
// error there is an Io failure, except a reader that went away (EPIPE, e.g.
// `| head`), which ends the output silently; SIGPIPE is ignored by the
// program so that case arrives here as EPIPE. Standard error carries
// diagnostics and messages; failures writing it are ignored.
//
// Text meant for people may hold text from outside (a file's name, a
// package's licence, a composition's title): it is shown with its control
// characters escaped (tonvel_base::shown_text), so that nothing read can
// act on the terminal. Everything on standard error is; on standard output,
// what write_stdout_shown writes. Results that are data (formatted source,
// JSON documents, an imported source) are written as they are.

#include <string>
#include <string_view>

#include "tonvel_cli/args.hpp"
#include "tonvel_cli/failure.hpp"

namespace tonvel_cli {

[[nodiscard]] Outcome write_stdout(std::string_view text);
// write_stdout for a text meant for people.
[[nodiscard]] Outcome write_stdout_shown(std::string_view text);
void write_stderr(std::string_view text);

// "tonvel: warning: {text}" and a line feed on standard error: something the
// command did not refuse but the user should know about.
void write_warning(std::string_view text);

// A text result: with --output, written atomically to that path (replacing
// an existing file only with --force; the writer's message as Io on
// failure); otherwise on standard output, with a line feed added when the
// text is empty or does not end in one.
[[nodiscard]] Outcome output_text(const Args& args, std::string_view text);

// A writer's message, with " (use --force to replace it)" added when it says
// the output already exists.
std::string with_force_hint(std::string text);

// An exported file written atomically (replacing only with `force`); a
// failure is Io with the writer's message and the --force hint.
[[nodiscard]] Outcome write_output_file(const std::string& path, std::string_view bytes, bool force);

}  // namespace tonvel_cli
