#include "tonvel_ui/models/assistant/assistant_keychain.hpp"

#include <QCoreApplication>
#include <QMetaObject>
#include <string_view>

#include "tonvel_ui/core/utf8_repair.hpp"

namespace tonvel_ui::models {
namespace {

std::string account_of(core::AssistantProviderKind kind) {
  return std::string(core::provider_kind_info(kind).raw_value);
}

// C0 controls and DEL are single bytes; the C1 controls U+0080–U+009F are
// C2 80 to C2 9F in UTF-8.
bool holds_control_character(std::string_view key) {
  for (std::size_t i = 0; i < key.size(); ++i) {
    const auto b = static_cast<unsigned char>(key[i]);
    if (b < 0x20 || b == 0x7F) return true;
    if (b == 0xC2 && i + 1 < key.size()) {
      const auto next = static_cast<unsigned char>(key[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return true;
    }
  }
  return false;
}

}  // namespace

void AssistantKeychain::key(core::AssistantProviderKind kind, std::function<void(std::string)> done) const {
  store_.read(account_of(kind), [done = std::move(done)](std::optional<QByteArray> bytes) {
    done(bytes ? core::repair_utf8(std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size())))
               : std::string());
  });
}

void AssistantKeychain::has_key(core::AssistantProviderKind kind, std::function<void(bool)> done) const {
  key(kind, [done = std::move(done)](const std::string& stored) { done(!stored.empty()); });
}

void AssistantKeychain::set_key(const std::string& key, core::AssistantProviderKind kind,
                                std::function<void(bool)> done) {
  if (holds_control_character(key)) {
    // Refused without touching the store; the answer still comes later,
    // as every answer of the store does.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [done = std::move(done)] { done(false); },
                              Qt::QueuedConnection);
    return;
  }
  if (key.empty()) {
    // Removing is what was asked; whether an item was there does not matter.
    store_.remove(account_of(kind), [done = std::move(done)](bool) { done(true); });
    return;
  }
  // Written over the previous item, never deleted first: a failed write
  // keeps the key the user had.
  store_.write(account_of(kind), QByteArray::fromStdString(key), std::move(done));
}

}  // namespace tonvel_ui::models
