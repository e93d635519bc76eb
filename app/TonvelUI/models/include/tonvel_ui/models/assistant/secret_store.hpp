#pragma once
// A per-user store of secrets (the provider keys), one item per account
// under the store's service. The application uses the system keyring
// (QtKeychainStore); tests use a fake.
//
// Every operation answers once, on the main thread, never inside the call,
// and after every operation asked before it has answered: a write asked
// before a read is seen by that read.

#include <QByteArray>
#include <functional>
#include <optional>
#include <string>

namespace tonvel_ui::models {

class SecretStore {
 public:
  virtual ~SecretStore() = default;

  // The item's bytes; none when there is no item or it cannot be read.
  virtual void read(const std::string& account, std::function<void(std::optional<QByteArray>)> done) = 0;
  // Creates or replaces the item; whether it was stored.
  virtual void write(const std::string& account, QByteArray secret, std::function<void(bool)> done) = 0;
  // Removes the item; whether the store holds none afterwards.
  virtual void remove(const std::string& account, std::function<void(bool)> done) = 0;
};

}  // namespace tonvel_ui::models
