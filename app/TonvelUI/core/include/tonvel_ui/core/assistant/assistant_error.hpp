#pragma once
// The errors of the assistant's provider clients and agent, and the text the
// user reads for each.

#include <cstdint>
#include <string>
#include <variant>

namespace tonvel_ui::core {

struct AssistantError {
  // A provider that needs a key was used with none; holds its title.
  struct MissingKey {
    std::string title;
    bool operator==(const MissingKey&) const = default;
  };
  // The base address does not form an address we may send to; holds it
  // exactly as configured.
  struct InvalidURL {
    std::string address;
    bool operator==(const InvalidURL&) const = default;
  };
  // The provider answered with a status outside 200 to 299.
  struct Http {
    std::int64_t status = 0;
    std::string type;
    std::string message;
    bool operator==(const Http&) const = default;
  };
  // A successful answer lacks what the client needs.
  struct Malformed {
    std::string detail;
    bool operator==(const Malformed&) const = default;
  };
  // The agent's tool loop used all its rounds without a final answer.
  struct TooManyRounds {
    std::int64_t rounds = 0;
    bool operator==(const TooManyRounds&) const = default;
  };

  std::variant<MissingKey, InvalidURL, Http, Malformed, TooManyRounds> reason;

  static AssistantError missing_key(std::string title) { return {MissingKey{std::move(title)}}; }
  static AssistantError invalid_url(std::string address) { return {InvalidURL{std::move(address)}}; }
  static AssistantError http(std::int64_t status, std::string type, std::string message) {
    return {Http{status, std::move(type), std::move(message)}};
  }
  static AssistantError malformed(std::string detail) { return {Malformed{std::move(detail)}}; }
  static AssistantError too_many_rounds(std::int64_t rounds) { return {TooManyRounds{rounds}}; }

  // The English text shown to the user (the views translate it, keyed by
  // this text). Numbers in decimal, inserted texts as they are.
  std::string error_description() const;

  bool operator==(const AssistantError&) const = default;
};

}  // namespace tonvel_ui::core
