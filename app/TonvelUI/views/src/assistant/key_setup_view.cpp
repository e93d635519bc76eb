/*
 * Shows the first-run screen for one assistant provider: a titled header, an explanation, and a
 * link that opens the provider and model settings. If the provider needs an API key, it also adds
 * a password field, a Save button and a hidden failure line. save() validates the text and clears
 * the field, then hands the key to the keychain. The keychain answers through a callback, which
 * shows the failure line or calls on_saved_. alive_ is shared with that callback and set false by
 * the destructor, so an answer that arrives after the view is gone does nothing.
 */
#include "tonvel_ui/views/assistant/key_setup_view.hpp"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_design/widgets/symbol_icon.hpp"
#include "tonvel_ui/core/assistant/assistant_panel.hpp"
#include "tonvel_ui/models/assistant/assistant_keychain.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/qt_text.hpp"

namespace tonvel_ui::views {

namespace {

// Padding around the centred setup column.
constexpr int kKeySetupPadding = 24;

// Translation context for this view's own strings.
QString key_tr(const char* text) { return QCoreApplication::translate("KeySetupView", text); }

QString key_kind_title(core::AssistantProviderKind kind) {
  // Provider titles are translated under a context of their own, separate from this view's
  // strings.
  return QCoreApplication::translate("AssistantProviderKind", core::provider_kind_info(kind).title.data());
}

}  // namespace

KeySetupView::KeySetupView(core::AssistantProviderKind kind, models::SecretStore& secrets,
                           std::function<void()> on_saved, std::function<void()> open_settings, QWidget* parent)
    : QWidget(parent), kind_(kind), secrets_(secrets), on_saved_(std::move(on_saved)) {
  // Widgets are parented to the column's holder (body), not to this view directly.
  auto* column = centred_column(this, 560, kKeySetupPadding, 12);
  QWidget* body = column->parentWidget();

  const QString title = key_kind_title(kind);
  auto* header = new QHBoxLayout;
  header->setSpacing(6);
  auto* icon = new QLabel(body);
  icon->setPixmap(
      tw::symbol_icon("sparkles", tw::token_color(td::ColorToken::text, *this)).pixmap(16));
  header->addWidget(icon);
  header->addWidget(new TokenLabel(key_tr("Compose with %1").arg(title), td::fonts::title, td::ColorToken::text, body));
  header->addStretch(1);
  column->addLayout(header);

  auto* explanation = new TokenLabel(
      key_tr("Describe a piece in words and the model writes it as Tonvel code, which this app compiles, checks and "
             "plays. It needs an API key from %1; the key is stored in the system keyring and sent only to that "
             "provider.")
          .arg(title),
      td::fonts::body, td::ColorToken::textSecondary, body);
  explanation->setWordWrap(true);
  column->addWidget(explanation);

  // The field, Save button and failure label exist only for providers that need a key, which is
  // why save() returns at once when field_ is null.
  if (core::provider_kind_info(kind).needs_key) {
    auto* row = new QHBoxLayout;
    field_ = new QLineEdit(body);
    field_->setObjectName(QStringLiteral("assistant-key-field"));
    field_->setEchoMode(QLineEdit::Password);
    field_->setPlaceholderText(qt_text(core::key_field_placeholder(kind)));
    field_->setAccessibleName(key_tr("API key"));
    save_ = new QPushButton(key_tr("Save Key"), body);
    save_->setDefault(true);
    // Starts disabled; the textChanged handler enables it only while may_save_key accepts the
    // current text.
    save_->setEnabled(false);
    row->addWidget(field_, 1);
    row->addWidget(save_);
    column->addLayout(row);
    failure_ = new TokenLabel(key_tr("The key could not be stored in the system keyring."),
                              td::fonts::detail, td::ColorToken::danger, body);
    failure_->setVisible(false);
    column->addWidget(failure_);
    connect(field_, &QLineEdit::textChanged, this,
            [this](const QString& text) { save_->setEnabled(core::may_save_key(text.toStdString())); });
    // Return works even while the button is disabled, so save() checks the text again through
    // key_to_store.
    connect(field_, &QLineEdit::returnPressed, this, &KeySetupView::save);
    connect(save_, &QPushButton::clicked, this, &KeySetupView::save);
  }

  link_ = new QPushButton(key_tr("Choose Another Provider or Model\u2026"), body);
  link_->setFlat(true);
  link_->setCursor(Qt::PointingHandCursor);
  link_->setStyleSheet(QStringLiteral("QPushButton { color: %1; text-align: left; padding: 0; }")
                           .arg(tw::token_color(td::ColorToken::accent, *this).name()));
  // The view keeps no copy of open_settings; the callable lives only inside this handler.
  connect(link_, &QPushButton::clicked, this, [open = std::move(open_settings)] { open(); });
  column->addWidget(link_, 0, Qt::AlignLeft);
  column->addStretch(1);
}

// Marks the view dead for any keychain callback still pending, so that callback does not touch
// deleted widgets.
KeySetupView::~KeySetupView() { *alive_ = false; }

void KeySetupView::save() {
  if (!field_) return;
  const std::optional<std::string> key = core::key_to_store(field_->text().toStdString());
  if (!key) return;
  // The key leaves the field at once, whatever the keyring answers.
  field_->clear();
  // The callback captures alive by value, so it can still check the flag after this view has been
  // destroyed.
  models::AssistantKeychain(secrets_).set_key(*key, kind_, [this, alive = alive_](bool stored) {
    if (!*alive) return;
    // On failure the field is already empty, so the user has to enter the key again; the label
    // hides again after a later successful store.
    failure_->setVisible(!stored);
    if (stored && on_saved_) on_saved_();
  });
}

}  // namespace tonvel_ui::views
