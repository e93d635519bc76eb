#pragma once
// The system keyring (the Secret Service, through QtKeychain) as a
// SecretStore. Its jobs are asynchronous; they run one at a time, in the
// order they were asked for. There is no fallback to a plain file: without
// a reachable keyring every read gives none and every write fails. Nothing
// is logged.

#include <QObject>
#include <QString>
#include <deque>
#include <functional>

#include "tonvel_ui/models/assistant/secret_store.hpp"

namespace QKeychain {
class Job;
}

namespace tonvel_ui::models {

class QtKeychainStore final : public QObject, public SecretStore {
 public:
  explicit QtKeychainStore(QString service, QObject* parent = nullptr);

  void read(const std::string& account, std::function<void(std::optional<QByteArray>)> done) override;
  void write(const std::string& account, QByteArray secret, std::function<void(bool)> done) override;
  void remove(const std::string& account, std::function<void(bool)> done) override;

 private:
  struct Pending {
    // Makes the job (not started); it deletes itself once finished.
    std::function<QKeychain::Job*()> make;
    // Reads the finished job and answers the caller.
    std::function<void(QKeychain::Job&)> answer;
  };

  void enqueue(Pending job);
  void start_next();

  QString service_;
  std::deque<Pending> queue_;
  bool running_ = false;
};

}  // namespace tonvel_ui::models
