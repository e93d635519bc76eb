#pragma once
// The assistant workspace of a document window. A header names the
// provider and model and where requests go, with the Chat/Compose mode,
// the token counts, New Conversation and Settings…. Below it stands one
// panel, chosen from the stored choices, the key in the keyring and the
// consents (core's choose_panel): the key setup, "The assistant is off",
// the consent for a host, the compose view, or the chat. At the side: the
// agent's proposals, newest first, and the journal of its tool runs.
//
// The window's assistant model holds the state: the stored choices, the
// agent (made when the workspace first shows) and the provider built
// afresh for every request. The view starts a new conversation on each
// visit and ends it as it goes. Whether a key is stored is read from the
// keyring asynchronously at exactly four moments: the first show, a change
// of provider, the settings sheet closing, and a key saved in the key
// setup. Everything runs on the main thread. Its keys (Compose, and Stop of
// a running reply) are its rows of the command table, which the window
// hands to it while it shows.

#include <QPointer>
#include <QWidget>
#include <cstddef>
#include <memory>
#include <vector>

#include "tonvel_ui/core/assistant/assistant_panel.hpp"
#include "tonvel_ui/core/assistant/line_diff.hpp"
#include "tonvel_ui/views/window_parts.hpp"
#include "tonvel_ui/views/workspace_commands.hpp"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace tonvel_ui::models {
class AssistantAgent;
class AssistantModel;
class AssistantSettings;
class DocumentModel;
class SettingsStore;
class WindowServices;
}  // namespace tonvel_ui::models

namespace tonvel_ui::views {

class AssistantSettingsSheet;
class ChatColumnLayout;
class KeySetupView;
class MessageBubble;
class TokenLabel;
class UiServices;

// The assistant's model for a window's document, over the window's
// settings, keyring, transports and services (all outlive it); the window
// keeps it and lends it to every visit of the workspace.
std::unique_ptr<models::AssistantModel> make_assistant_model(models::DocumentModel& model,
                                                             models::SettingsStore& settings, UiServices& ui,
                                                             models::WindowServices& services);

class AssistantSpace : public QWidget, public WorkspaceCommands {
  Q_OBJECT

 public:
  AssistantSpace(const WindowParts& parts, QWidget* parent = nullptr);
  ~AssistantSpace() override;

  core::AssistantPanel panel() const { return panel_; }
  // None until the workspace first shows.
  models::AssistantAgent* agent() const;
  models::AssistantSettings& settings() const;
  bool key_present() const;
  // The sheet while it is open.
  AssistantSettingsSheet* settings_sheet() const;
  KeySetupView* key_setup() const { return key_setup_; }
  QWidget* compose_view() const { return compose_; }
  QPlainTextEdit* input() const { return input_; }
  QPushButton* send_button() const { return send_; }
  QPushButton* stop_button() const { return stop_; }
  QScrollArea* chat_area() const { return chat_area_; }
  const std::vector<MessageBubble*>& bubbles() const { return bubbles_; }

  // Sends the draft with a provider made for the request; the draft is
  // cleared only when the agent took it.
  void submit();
  // Opens the settings sheet over the window.
  void open_settings();
  // The assistant's keys: Stop of a reply that is running, and Compose,
  // which the compose panel takes while it is shown.
  bool run_workspace_command(const core::CommandRow& row) override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* make_header();
  QWidget* make_off_panel();
  QWidget* make_consent_panel();
  QWidget* make_chat_panel();
  QWidget* make_side();
  void update_all();
  void update_header();
  void update_panel();
  void update_consent_texts();
  void sync_messages();
  void sync_working();
  void sync_tokens();
  void sync_proposals();
  void sync_journal();
  void size_input();

  WindowParts parts_;
  models::AssistantModel& assistant_;
  models::AssistantSettings* settings_;
  // The agent of this visit, once the workspace has shown.
  QPointer<models::AssistantAgent> agent_;
  core::AssistantPanel panel_ = core::AssistantPanel::Nothing;
  core::ProposalDiffs diffs_;

  // Header.
  QLabel* place_icon_ = nullptr;
  TokenLabel* provider_title_ = nullptr;
  TokenLabel* destination_ = nullptr;
  QToolButton* chat_mode_ = nullptr;
  QToolButton* compose_mode_ = nullptr;
  TokenLabel* tokens_ = nullptr;
  QPushButton* new_conversation_ = nullptr;
  // Panels.
  QStackedWidget* panels_ = nullptr;
  QWidget* key_setup_holder_ = nullptr;
  KeySetupView* key_setup_ = nullptr;
  QWidget* off_ = nullptr;
  QWidget* consent_ = nullptr;
  QLabel* consent_text_ = nullptr;
  TokenLabel* consent_note_ = nullptr;
  QPushButton* allow_ = nullptr;
  QWidget* compose_ = nullptr;
  QWidget* chat_ = nullptr;
  QWidget* nothing_ = nullptr;
  QPointer<AssistantSettingsSheet> sheet_;
  // Chat.
  QScrollArea* chat_area_ = nullptr;
  ChatColumnLayout* chat_column_ = nullptr;
  QLabel* chat_hint_ = nullptr;
  QWidget* working_row_ = nullptr;
  TokenLabel* working_text_ = nullptr;
  std::vector<MessageBubble*> bubbles_;
  // Set by a new message; the reader's own scrolling clears it.
  bool follow_end_ = false;
  QPlainTextEdit* input_ = nullptr;
  QPushButton* send_ = nullptr;
  QPushButton* stop_ = nullptr;
  // Side.
  QWidget* proposals_box_ = nullptr;
  QVBoxLayout* proposals_column_ = nullptr;
  QLabel* no_proposal_ = nullptr;
  QWidget* journal_box_ = nullptr;
  QVBoxLayout* journal_column_ = nullptr;
  QLabel* no_journal_ = nullptr;
  bool shown_once_ = false;
};

}  // namespace tonvel_ui::views
