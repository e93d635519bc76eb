#pragma once
// A transport for the provider clients' tests: it keeps every request it is
// handed and answers each, from the event loop, with the next result the
// test queued.

#include <QCoreApplication>
#include <QMetaObject>
#include <deque>
#include <memory>
#include <vector>

#include "tonvel_ui/models/assistant/http_transport.hpp"

namespace tonvel_ui::models::testing {

class FakeTransport final : public HTTPTransport {
 public:
  // Shared with the test, which keeps it after the provider took the
  // transport.
  struct Record {
    std::vector<HTTPRequest> requests;
    std::deque<Result> results;
  };

  explicit FakeTransport(std::shared_ptr<Record> record) : record_(std::move(record)) {}

  void post(HTTPRequest request, std::shared_ptr<Cancellation>, Done done) override {
    record_->requests.push_back(std::move(request));
    Result result = record_->results.empty() ? Result(HTTPAnswer{"{}", 200}) : std::move(record_->results.front());
    if (!record_->results.empty()) record_->results.pop_front();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [done = std::move(done), result = std::move(result)] { done(result); },
        Qt::QueuedConnection);
  }

 private:
  std::shared_ptr<Record> record_;
};

}  // namespace tonvel_ui::models::testing
