#pragma once
// Continuations of the compiler session's futures on the main thread. A
// model keeps one waiter thread; since the session answers its calls in the
// order they were made, the waiter takes the futures in that order too and
// posts each answer to the model's thread. Destroying the waiter (before
// the model's QObject part) joins it, and Qt drops events posted to an
// object that is gone.

#include <QMetaObject>
#include <QObject>
#include <future>
#include <memory>

#include "tonvel_bridge/serial_worker.hpp"

namespace tonvel_ui::models::detail {

template <typename T, typename F>
void await_on(tonvel_bridge::SerialWorker& waiter, QObject* context, std::future<T> future, F continuation) {
  waiter.submit([context, future = std::move(future), continuation = std::move(continuation)]() mutable {
    if constexpr (std::is_void_v<T>) {
      future.get();
      QMetaObject::invokeMethod(context, [continuation]() mutable { continuation(); }, Qt::QueuedConnection);
    } else {
      auto value = std::make_shared<T>(future.get());
      QMetaObject::invokeMethod(
          context, [continuation, value]() mutable { continuation(std::move(*value)); }, Qt::QueuedConnection);
    }
  });
}

}  // namespace tonvel_ui::models::detail
