#pragma once
// The window-modal sheet in which the user picks the assistant's provider,
// its base address, its model and its key. The picker writes the provider
// at once and shows that kind's stored values (edits not saved are
// dropped); Save writes the address and model, trimmed of spaces and tabs,
// and a typed key (trimmed) to the keyring; an empty key field keeps the
// stored key; "Remove the Stored Key" deletes it at once. A stored key is
// never shown, and a failed keyring write is silent here.

#include <QDialog>
#include <memory>

#include "tonvel_ui/core/assistant/provider_kind.hpp"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tonvel_ui::models {
class AssistantSettings;
class SecretStore;
}  // namespace tonvel_ui::models

namespace tonvel_ui::views {

class AssistantSettingsSheet : public QDialog {
  Q_OBJECT

 public:
  // The settings and the store outlive the sheet.
  AssistantSettingsSheet(models::AssistantSettings& settings, models::SecretStore& secrets, QWidget* parent);
  ~AssistantSettingsSheet() override;

  // Fills the fields from the stored values of the chosen kind.
  void load();
  // Writes the edited values of the chosen kind.
  void save();

  QComboBox* provider_picker() const { return provider_; }
  QLineEdit* address_field() const { return address_; }
  QLineEdit* model_field() const { return model_; }
  QLineEdit* key_field() const { return key_; }
  QPushButton* remove_button() const { return remove_; }
  QLabel* local_note() const { return local_note_; }
  bool has_key() const { return has_key_; }

 private:
  void show_key_state();

  models::AssistantSettings& settings_;
  models::SecretStore& secrets_;
  core::AssistantProviderKind kind_ = core::AssistantProviderKind::Anthropic;
  bool has_key_ = false;
  QComboBox* provider_;
  QLineEdit* address_;
  QLineEdit* model_;
  QLabel* key_label_;
  QLineEdit* key_;
  QPushButton* remove_;
  QLabel* local_note_;
  // The keyring's answers for an earlier kind, or after the sheet is gone,
  // change nothing.
  std::shared_ptr<int> generation_ = std::make_shared<int>(0);
};

}  // namespace tonvel_ui::views
