#pragma once
// The message loop: read one framed message, hand it to the server, write
// every answer, and only then read the next.

#include "tonvel_lsp/framing.hpp"
#include "tonvel_lsp/server.hpp"

namespace tonvel_lsp {

// Runs until "exit" or the end of input. Returns the exit code: 0 when
// "shutdown" was handled before, else 1; 1 on a framing, read or write
// failure. A fault inside a handler is reported on standard error and
// answered with the error -32603 "internal error" when the message was a
// request; the loop goes on.
int run(ByteInput& in, ByteOutput& out, Server& server);

}  // namespace tonvel_lsp
