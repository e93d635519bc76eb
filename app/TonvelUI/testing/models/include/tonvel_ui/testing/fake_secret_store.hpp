#pragma once
// An in-memory SecretStore that keeps the real store's promises: every
// operation answers from the event loop, in the order asked. It logs each
// operation ("read openAI", "write local", "remove anthropic") and can be
// told to fail writes.

#include <QCoreApplication>
#include <QMetaObject>
#include <map>
#include <string>
#include <vector>

#include "tonvel_ui/models/assistant/secret_store.hpp"

namespace tonvel_ui::models::testing {

class FakeSecretStore final : public SecretStore {
 public:
  std::map<std::string, QByteArray> items;
  std::vector<std::string> log;
  bool fail_writes = false;

  void read(const std::string& account, std::function<void(std::optional<QByteArray>)> done) override {
    log.push_back("read " + account);
    later([this, account, done = std::move(done)] {
      auto it = items.find(account);
      done(it == items.end() ? std::nullopt : std::optional<QByteArray>(it->second));
    });
  }
  void write(const std::string& account, QByteArray secret, std::function<void(bool)> done) override {
    log.push_back("write " + account);
    later([this, account, secret = std::move(secret), done = std::move(done)] {
      if (!fail_writes) items[account] = secret;
      done(!fail_writes);
    });
  }
  void remove(const std::string& account, std::function<void(bool)> done) override {
    log.push_back("remove " + account);
    later([this, account, done = std::move(done)] {
      items.erase(account);
      done(true);
    });
  }

 private:
  // Posted events run in the order they were posted: FIFO answers.
  template <typename F>
  void later(F f) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(f), Qt::QueuedConnection);
  }
};

}  // namespace tonvel_ui::models::testing
