#pragma once
// The panel of compose mode while the chosen provider is not configured:
// what composing does and where the request goes, a masked field for the
// provider's API key with Save Key, and a link to the assistant settings.
// The key goes only to the keyring; the field is emptied at every attempt
// to save, and a refused key shows a failure below the field. A server on
// this computer needs no key: its panel holds only the texts and the link.

#include <QWidget>
#include <functional>
#include <memory>

#include "tonvel_ui/core/assistant/provider_kind.hpp"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tonvel_ui::models {
class SecretStore;
}

namespace tonvel_ui::views {

class KeySetupView : public QWidget {
  Q_OBJECT

 public:
  // The store outlives the view; `on_saved` runs once for each key stored.
  KeySetupView(core::AssistantProviderKind kind, models::SecretStore& secrets, std::function<void()> on_saved,
               std::function<void()> open_settings, QWidget* parent = nullptr);
  ~KeySetupView() override;

  core::AssistantProviderKind kind() const { return kind_; }
  // Stores the typed key, trimmed; nothing when it trims to nothing.
  void save();

  QLineEdit* key_field() const { return field_; }
  QPushButton* save_button() const { return save_; }
  QLabel* failure() const { return failure_; }
  QPushButton* settings_link() const { return link_; }

 private:
  core::AssistantProviderKind kind_;
  models::SecretStore& secrets_;
  std::function<void()> on_saved_;
  QLineEdit* field_ = nullptr;
  QPushButton* save_ = nullptr;
  QLabel* failure_ = nullptr;
  QPushButton* link_ = nullptr;
  // Lets an answer of the keyring that comes after the view is gone do nothing.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tonvel_ui::views
