#pragma once
// The assistant workspace's state in a document window: the stored choices,
// whether the chosen kind's key is in the keyring, the agent of the
// conversation, and the provider made afresh for every request. The window
// owns it and lends it to the assistant's view, which shows it and turns
// the user's actions into its calls.
//
// A conversation belongs to one visit of the workspace: its view resets the
// model as it is made and as it goes, so the agent (its messages, journal
// and proposals, its compiler session) ends with the view, and a composer
// who comes back starts a new conversation. Whether a key is stored is read
// again on each visit. Main thread only.

#include <QObject>
#include <QPointer>
#include <memory>
#include <string>

#include "tonvel_ui/models/assistant/make_provider.hpp"

namespace tonvel_ui::models {

class AssistantAgent;
class AssistantProvider;
class AssistantSettings;
class AssistantWorkspace;
class SecretStore;
class SettingsStore;
class WindowServices;

class AssistantModel final : public QObject {
  Q_OBJECT

 public:
  // What the assistant works with; all of it outlives the model.
  struct Services {
    // The window's document as the agent sees it.
    AssistantWorkspace& workspace;
    // The user's settings, where the stored choices live.
    SettingsStore& settings;
    // The keyring of the API keys.
    SecretStore& secrets;
    // A new transport for each request.
    TransportFactory transport;
    // The agent's own compiler session and scratch folders.
    WindowServices& window;
  };

  explicit AssistantModel(Services services, QObject* parent = nullptr);
  // A running reply stops; a keyring answer still to come is dropped.
  ~AssistantModel() override;

  AssistantSettings& settings() const { return *settings_; }
  SecretStore& secret_store() const { return services_.secrets; }

  // The conversation's agent; none until start().
  AssistantAgent* agent() const;
  // The agent of this visit, made now when there is none.
  AssistantAgent& start();
  // A new visit: a running reply stops, the agent goes with its
  // conversation, and the key counts as absent until read again.
  void reset();

  // Whether the chosen kind's key was found at the last reading.
  bool key_present() const { return key_present_; }
  // Reads the chosen kind's key from the keyring; keyChecked() follows
  // with the answer. An answer overtaken by a newer reading is dropped.
  void refresh_key();
  // The chosen provider can answer: a key where its kind needs one, and a
  // model chosen.
  bool configured() const;
  // A provider for the settings chosen now (make_provider's rules).
  std::shared_ptr<AssistantProvider> make_provider() const;
  // Hands `text` to the agent with a provider made for it; false, and
  // nothing is sent, without an agent, without consent for the chosen host
  // or while the provider is not configured, or when the agent refuses it.
  bool send(const std::string& text);

 signals:
  // A reading of the keyring answered (whether or not it changed).
  void keyChecked();

 private:
  Services services_;
  AssistantSettings* settings_;
  QPointer<AssistantAgent> agent_;
  bool key_present_ = false;
  // The current reading's number; -1 once the model goes.
  std::shared_ptr<int> key_generation_ = std::make_shared<int>(0);
};

}  // namespace tonvel_ui::models
