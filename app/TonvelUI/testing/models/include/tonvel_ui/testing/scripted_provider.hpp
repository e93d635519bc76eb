#pragma once
// A language-model provider for the assistant's and the composer's tests: it
// answers each request from the event loop with the next answer the test
// scripted (or holds it until the test releases it, and fails it as the
// transport does when the request is cancelled under it), with replies to
// script and a way to let a chain of queued answers play out.

#include <QCoreApplication>
#include <QMetaObject>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "tonvel_ui/models/assistant/assistant_provider.hpp"
#include "tonvel_ui/models/assistant/cancellation.hpp"

namespace tonvel_ui::models::testing {

// The text a real transport gives for a request aborted by its caller.
inline constexpr const char* kAbortedText = "Operation canceled";

class ScriptedProvider final : public AssistantProvider {
 public:
  struct Request {
    std::string system;
    std::vector<core::AssistantTurn> turns;
    std::vector<core::AssistantToolSpec> tools;
  };

  std::vector<Request> requests;
  // The answers, oldest first; with none left a request is held.
  std::deque<Answer> script;
  // Whether answers wait for release() rather than coming at once.
  bool hold = false;

  void send(const std::string& system, const std::vector<core::AssistantTurn>& turns,
            const std::vector<core::AssistantToolSpec>& tools, std::shared_ptr<Cancellation> cancellation,
            Done done) override {
    requests.push_back({system, turns, tools});
    auto pending = std::make_shared<Pending>();
    pending->done = std::move(done);
    pending->cancellation = cancellation;
    if (cancellation && !cancellation->is_cancelled()) {
      std::weak_ptr<Pending> weak = pending;
      pending->handler = cancellation->on_cancel([weak] {
        if (auto held = weak.lock()) deliver(held, std::unexpected(core::TransportError{
                                                      core::TransportError::Kind::Cancelled, kAbortedText}));
      });
    }
    held_.push_back(pending);
    if (!hold) release();
  }

  // Answers the oldest held request with the next scripted answer; false
  // when none is held or nothing is scripted.
  bool release() {
    while (!held_.empty() && held_.front()->answered) held_.pop_front();
    if (held_.empty() || script.empty()) return false;
    auto pending = held_.front();
    held_.pop_front();
    Answer answer = std::move(script.front());
    script.pop_front();
    deliver(pending, std::move(answer));
    return true;
  }

  std::size_t held() const {
    std::size_t n = 0;
    for (const auto& p : held_) n += !p->answered;
    return n;
  }

 private:
  struct Pending {
    Done done;
    std::shared_ptr<Cancellation> cancellation;
    Cancellation::HandlerId handler = 0;
    bool answered = false;
  };

  // Like a real client: once, from the event loop, never inside a call.
  static void deliver(const std::shared_ptr<Pending>& pending, Answer answer) {
    if (pending->answered) return;
    pending->answered = true;
    if (pending->cancellation) pending->cancellation->forget(pending->handler);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [done = std::move(pending->done), answer = std::move(answer)]() mutable { done(std::move(answer)); },
        Qt::QueuedConnection);
  }

  std::deque<std::shared_ptr<Pending>> held_;
};

inline core::AssistantReply text_reply(std::string text, core::StopKind stop = {core::StopKind::End{}}) {
  core::AssistantReply reply;
  reply.text = std::move(text);
  reply.stop = std::move(stop);
  return reply;
}

// Runs the event loop long enough for a chain of queued answers (each
// posting the next) to play out.
inline void settle() {
  for (int i = 0; i < 64; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace tonvel_ui::models::testing
