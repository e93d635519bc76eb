/*
 * Runs the message loop: it reads one framed body at a time, parses it, passes it to the Server
 * and writes each answer as a frame, flushing after each. A framing error or a failed write
 * returns 1. End of input or an exit notification returns 0 only if shutdown was requested before.
 * An exception from a handler is reported on standard error and, when the message had an id,
 * answered with an internal error, and the loop goes on.
 */
#include "tonvel_lsp/loop.hpp"

#include <unistd.h>

#include <exception>
#include <optional>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "tonvel_lsp/json_body.hpp"

namespace tonvel_lsp {
namespace {

using json = nlohmann::json;

// The fault report on standard error; standard output carries frames only.
void report_fault(std::string_view what) {
  const std::string line = fmt::format("tonvel-lsp: internal error: {}\n", what);
  // A failed write to standard error is ignored, as there is nowhere else to report it.
  [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, line.data(), line.size());
}

json internal_error(json id) {
  json answer = json::object();
  // -32603 is the JSON-RPC code for an internal error.
  answer["error"] = {{"code", -32603}, {"message", "internal error"}};
  answer["id"] = std::move(id);
  answer["jsonrpc"] = "2.0";
  return answer;
}

bool is_exit(const json& message) {
  if (!message.is_object()) return false;
  auto method = message.find("method");
  return method != message.end() && method->is_string() && method->get_ref<const std::string&>() == "exit";
}

}  // namespace

int run(ByteInput& in, ByteOutput& out, Server& server) {
  FrameReader reader(in);
  for (;;) {
    std::optional<json> message;
    {
      // The body's scope closes once it is parsed, so its text is freed before the handler runs.
      auto body = reader.next();
      if (!body) return 1;
      if (!*body) break;
      message = parse_body(**body);
    }
    if (is_exit(*message)) break;

    std::optional<json> id;
    // The id is copied before the message is moved into handle, so it is still there if the
    // handler throws.
    if (message->is_object()) {
      if (auto it = message->find("id"); it != message->end()) id = *it;
    }
    std::vector<json> answers;
    try {
      answers = server.handle(std::move(*message));
    } catch (const std::exception& e) {
      report_fault(e.what());
      answers.clear();
      if (id) answers.push_back(internal_error(std::move(*id)));
    } catch (...) {
      report_fault("unknown");
      answers.clear();
      if (id) answers.push_back(internal_error(std::move(*id)));
    }
    for (const json& answer : answers) {
      // A failed write or flush means the editor's side is gone.
      if (!out.write(frame(compact_text(answer))) || !out.flush()) return 1;
    }
  }
  return server.shutdown_requested() ? 0 : 1;
}

}  // namespace tonvel_lsp
