#include "tonvel_ui/models/inbox.hpp"

#include <QCoreApplication>
#include <QMetaObject>

namespace tonvel_ui::models {

Inbox::Inbox() : open_(std::make_shared<bool>(true)) {}

Inbox::~Inbox() { close(); }

void Inbox::close() { *open_ = false; }

std::function<void()> Inbox::reply(std::function<void()> on_main) const {
  return [open = open_, on_main = std::move(on_main)] { post(open, on_main); };
}

void Inbox::post(std::shared_ptr<bool> open, std::function<void()> task) {
  // The application object lives as long as the event loop: posting to it
  // never races with the destruction of the object that asked.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [open = std::move(open), task = std::move(task)]() mutable {
        if (*open) task();
      },
      Qt::QueuedConnection);
}

}  // namespace tonvel_ui::models
