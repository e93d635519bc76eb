#pragma once
// Why one provider request failed: an error of the client (a missing key,
// a refused address, an error status, an answer it cannot read), an
// exchange that ended without an answer, or a request body that could not
// be written.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "tonvel_ui/core/assistant/assistant_error.hpp"
#include "tonvel_ui/core/json_value.hpp"

namespace tonvel_ui::core {

// An exchange that ended without an HTTP status. Every status, 2xx or not,
// is an answer and never one of these.
struct TransportError {
  enum class Kind : std::uint8_t {
    // No connection could be made or kept (refused, closed, unknown host,
    // proxy failures).
    Connection,
    // One of the transport's own time limits ran out.
    Timeout,
    // The caller cancelled the request.
    Cancelled,
    // The secure connection could not be set up.
    Tls,
    // Anything else, including an answer too large to read.
    Other,
  };

  Kind kind = Kind::Other;
  // The network library's message, or one of the transport's own texts.
  std::string text;

  bool operator==(const TransportError&) const = default;
};

using ProviderFailure = std::variant<AssistantError, TransportError, JSONWriteError>;

// The text shown to the user for a failed request.
std::string failure_description(const ProviderFailure& failure);

// The text of a connection to the provider at `base_url` (as configured)
// that could not be made, for `reason` (the network library's): which
// address, and what the user can do. A server on this computer is one the
// user starts: "Could not reach http://127.0.0.1:8080/v1 (Connection
// refused). Start the model server at that address on this computer, or
// change the address in the assistant's settings."
std::string unreachable_text(std::string_view base_url, std::string_view reason, bool on_this_computer);

}  // namespace tonvel_ui::core
