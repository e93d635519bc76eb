/*
 * Edits the assistant's provider settings in a window-modal dialog: a provider picker, its address
 * and model, and an API key field that is only ever written, never filled. load() fills every
 * field from the stored settings of the current provider kind and asks the secret store whether a
 * key exists; show_key_state() then relabels the key field and shows or hides Remove. Each request
 * to the store carries a fresh generation number, so only the newest reply may update the sheet.
 * Save stores the trimmed address and model and, when one was typed, the key; Cancel leaves the
 * typed fields unsaved.
 */
#include "tonvel_ui/views/assistant/assistant_settings_sheet.hpp"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/accessible_choice.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/core/assistant/assistant_panel.hpp"
#include "tonvel_ui/core/manual/manual_text.hpp"
#include "tonvel_ui/models/assistant/assistant_keychain.hpp"
#include "tonvel_ui/models/assistant/assistant_settings.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/qt_text.hpp"

namespace tonvel_ui::views {

namespace {

// One translation context for every text of the sheet; provider titles are translated in their own
// context.
QString sheet_tr(const char* text) { return QCoreApplication::translate("AssistantSettingsSheet", text); }

// The field's text with surrounding white space removed, which is the form save() stores.
std::string sheet_trimmed(const QLineEdit& field) {
  return std::string(core::trim_whitespace(field.text().toStdString()));
}

}  // namespace

AssistantSettingsSheet::AssistantSettingsSheet(models::AssistantSettings& settings, models::SecretStore& secrets,
                                               QWidget* parent)
    : QDialog(parent), settings_(settings), secrets_(secrets) {
  setWindowTitle(sheet_tr("Assistant"));
  setWindowModality(Qt::WindowModal);
  setFixedWidth(500);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(tw::to_margins(td::metrics::padSheet));
  column->setSpacing(12);
  column->addWidget(new TokenLabel(sheet_tr("Assistant"), td::fonts::title, td::ColorToken::text, this));

  auto* form = new QFormLayout;
  provider_ = new QComboBox(this);
  provider_->setObjectName(QStringLiteral("assistant-provider"));
  for (const core::ProviderKindInfo& row : core::kProviderKinds) {
    provider_->addItem(QCoreApplication::translate("AssistantProviderKind", row.title.data()), qt_text(row.raw_value));
  }
  form->addRow(sheet_tr("Provider"), provider_);
  tonvel_design::widgets::present_as_choice(*provider_);
  address_ = new QLineEdit(this);
  address_->setToolTip(sheet_tr("HTTPS is required, except for a server on this computer (127.0.0.1 or localhost)"));
  form->addRow(sheet_tr("Address"), address_);
  model_ = new QLineEdit(this);
  form->addRow(sheet_tr("Model"), model_);
  key_label_ = new QLabel(sheet_tr("API key"), this);
  key_ = new QLineEdit(this);
  // Typed keys are masked and never filled back: load() clears the field, and only the label tells
  // whether a key is stored.
  key_->setEchoMode(QLineEdit::Password);
  form->addRow(key_label_, key_);
  remove_ = new QPushButton(sheet_tr("Remove the Stored Key"), this);
  // Not auto-default, so Return in a field reaches Save, the dialog's default button, rather than
  // removing the key.
  remove_->setAutoDefault(false);
  form->addRow(QString(), remove_);
  local_note_ = new TokenLabel(
      sheet_tr("A local server needs no key. Start an OpenAI-compatible server on this computer (for example a local "
               "model server) and give its address; requests to 127.0.0.1 never leave the machine."),
      td::fonts::detail, td::ColorToken::textSecondary, this);
  local_note_->setWordWrap(true);
  form->addRow(local_note_);
  column->addLayout(form);

  auto* keys_note = new TokenLabel(
      sheet_tr("Keys are stored in the system keyring, never in a project, a preference file or a log."),
      td::fonts::detail, td::ColorToken::textSecondary, this);
  keys_note->setWordWrap(true);
  column->addWidget(keys_note);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel | QDialogButtonBox::Save, this);
  buttons->button(QDialogButtonBox::Save)->setDefault(true);
  column->addWidget(buttons);

  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    save();
    accept();
  });
  connect(provider_, &QComboBox::activated, this, [this](int index) {
    // The choice is stored at once, even if the sheet is then cancelled.
    settings_.set_provider_raw(provider_->itemData(index).toString().toStdString());
    load();
  });
  connect(remove_, &QPushButton::clicked, this, [this] {
    // Bumping the generation makes any has_key reply still pending from load() stale, so it cannot
    // turn the label back to stored.
    const int generation = ++*generation_;
    models::AssistantKeychain(secrets_).set_key({}, kind_, [this, generation, live = generation_](bool) {
      if (*live != generation) return;
      has_key_ = false;
      show_key_state();
    });
    // The sheet shows the key as gone at once; the store's reply, if still the newest, only
    // confirms it.
    has_key_ = false;
    show_key_state();
  });
  load();
}

// -1 matches no generation, so any store reply that comes after the sheet is gone returns before
// touching it.
AssistantSettingsSheet::~AssistantSettingsSheet() { *generation_ = -1; }

void AssistantSettingsSheet::load() {
  kind_ = settings_.kind();
  // The picker's index is the kind's numeric value, so the picker's rows, added from
  // kProviderKinds, must follow the kinds' order.
  provider_->setCurrentIndex(static_cast<int>(kind_));
  const models::ProviderSettings stored = settings_.provider_settings(kind_);
  address_->setText(qt_text(stored.base_url));
  model_->setText(qt_text(stored.model));
  key_->clear();
  // Until the store answers, the key counts as absent and Remove stays hidden.
  has_key_ = false;
  // Providers that need no key hide the key row and show the local note in its place.
  const bool local = !core::provider_kind_info(kind_).needs_key;
  key_label_->setVisible(!local);
  key_->setVisible(!local);
  local_note_->setVisible(local);
  show_key_state();
  const int generation = ++*generation_;
  models::AssistantKeychain(secrets_).has_key(kind_, [this, generation, live = generation_](bool present) {
    if (*live != generation) return;
    has_key_ = present;
    show_key_state();
  });
}

void AssistantSettingsSheet::show_key_state() {
  const bool local = !core::provider_kind_info(kind_).needs_key;
  key_label_->setText(has_key_ ? sheet_tr("API key (stored \u2014 type to replace)") : sheet_tr("API key"));
  // Remove shows only for providers that need a key, and only while a stored key is known.
  remove_->setVisible(!local && has_key_);
}

void AssistantSettingsSheet::save() {
  settings_.store_entries(kind_, sheet_trimmed(*address_), sheet_trimmed(*model_));
  // key_to_store decides from the typed text whether there is a key to store; when it yields none,
  // the stored key stays as it is.
  if (const std::optional<std::string> key = core::key_to_store(key_->text().toStdString())) {
    // A refused key is not shown here; the sheet's next load tells.
    models::AssistantKeychain(secrets_).set_key(*key, kind_, [](bool) {});
  }
  // Cleared so the key's text does not remain in the field after saving.
  key_->clear();
}

}  // namespace tonvel_ui::views
