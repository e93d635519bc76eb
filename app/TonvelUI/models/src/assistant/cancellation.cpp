#include "tonvel_ui/models/assistant/cancellation.hpp"

#include <utility>

namespace tonvel_ui::models {

void Cancellation::cancel() {
  if (cancelled_.exchange(true, std::memory_order_acq_rel)) return;
  // A handler may forget others (or itself) while they run.
  auto handlers = std::exchange(handlers_, {});
  for (auto& [id, handler] : handlers) handler();
}

Cancellation::HandlerId Cancellation::on_cancel(std::function<void()> handler) {
  const HandlerId id = next_id_++;
  if (!is_cancelled()) handlers_.emplace(id, std::move(handler));
  return id;
}

}  // namespace tonvel_ui::models
