#pragma once
// The only store of the assistant's API keys: one secret per provider kind
// (account = the kind's raw value) under the service
// "ai.quillet.zuph.tonvel.assistant", held as the key's UTF-8 bytes. Keys
// never reach a project, a settings file or a log.
//
// Answers come on the main thread, never inside the call; those that reach
// the store keep the order of the calls (a key stored and then read is
// read back).

#include <functional>
#include <string>

#include "tonvel_ui/core/assistant/provider_kind.hpp"
#include "tonvel_ui/models/assistant/secret_store.hpp"

namespace tonvel_ui::models {

class AssistantKeychain {
 public:
  // The store outlives the keychain.
  explicit AssistantKeychain(SecretStore& store) : store_(store) {}

  // The kind's stored key; "" when there is none or it cannot be read.
  // Bytes that are not UTF-8 are repaired with U+FFFD.
  void key(core::AssistantProviderKind kind, std::function<void(std::string)> done) const;
  // Whether the kind's key, read as above, is not empty.
  void has_key(core::AssistantProviderKind kind, std::function<void(bool)> done) const;
  // Stores `key` (as given: trimming is the caller's) over the kind's
  // previous key, or removes it when `key` is empty. Answers whether that
  // happened. A key holding a control character (U+0000–U+001F,
  // U+007F–U+009F) is refused, and a failed write leaves the previous key
  // in place.
  void set_key(const std::string& key, core::AssistantProviderKind kind, std::function<void(bool)> done);

 private:
  SecretStore& store_;
};

}  // namespace tonvel_ui::models
