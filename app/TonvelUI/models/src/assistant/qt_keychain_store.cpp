/*
 * Wraps QtKeychain password jobs for one service behind read, write and remove calls that answer
 * through callbacks. Calls are queued in order and run one at a time. Each Pending pairs a factory
 * that makes the job when its turn comes with a handler for its result. running_ is true while a
 * chain of start_next calls is under way.
 */
#include "tonvel_ui/models/assistant/qt_keychain_store.hpp"

#include <qt6keychain/keychain.h>

namespace tonvel_ui::models {

QtKeychainStore::QtKeychainStore(QString service, QObject* parent) : QObject(parent), service_(std::move(service)) {}

void QtKeychainStore::read(const std::string& account, std::function<void(std::optional<QByteArray>)> done) {
  const QString key = QString::fromStdString(account);
  enqueue({[this, key] {
             auto* job = new QKeychain::ReadPasswordJob(service_);
             job->setKey(key);
             return job;
           },
           [done = std::move(done)](QKeychain::Job& job) {
             // Any error, a missing entry included, reads as no secret.
             if (job.error() != QKeychain::NoError) {
               done(std::nullopt);
               return;
             }
             done(static_cast<QKeychain::ReadPasswordJob&>(job).binaryData());
           }});
}

void QtKeychainStore::write(const std::string& account, QByteArray secret, std::function<void(bool)> done) {
  const QString key = QString::fromStdString(account);
  enqueue({[this, key, secret = std::move(secret)] {
             auto* job = new QKeychain::WritePasswordJob(service_);
             job->setKey(key);
             job->setBinaryData(secret);
             return job;
           },
           [done = std::move(done)](QKeychain::Job& job) { done(job.error() == QKeychain::NoError); }});
}

void QtKeychainStore::remove(const std::string& account, std::function<void(bool)> done) {
  const QString key = QString::fromStdString(account);
  enqueue({[this, key] {
             auto* job = new QKeychain::DeletePasswordJob(service_);
             job->setKey(key);
             return job;
           },
           [done = std::move(done)](QKeychain::Job& job) {
             // Removing an entry that is not there counts as success.
             done(job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound);
           }});
}

void QtKeychainStore::enqueue(Pending job) {
  queue_.push_back(std::move(job));
  // While a job runs, the chain picks this one up after the jobs already queued.
  if (running_) return;
  running_ = true;
  // Even the first job starts from the event loop, so no answer comes
  // inside the call that asked for it.
  QMetaObject::invokeMethod(this, [this] { start_next(); }, Qt::QueuedConnection);
}

void QtKeychainStore::start_next() {
  if (queue_.empty()) {
    running_ = false;
    return;
  }
  Pending next = std::move(queue_.front());
  queue_.pop_front();
  // The job is created only now, when it reaches the front of the queue.
  QKeychain::Job* job = next.make();
  connect(job, &QKeychain::Job::finished, this, [this, answer = std::move(next.answer)](QKeychain::Job* finished) {
    answer(*finished);
    // The next job starts from the event loop too: an answer that asks
    // for another job queues it behind those already waiting.
    QMetaObject::invokeMethod(this, [this] { start_next(); }, Qt::QueuedConnection);
  });
  job->start();
}

}  // namespace tonvel_ui::models
