/*
 * Owns the assistant settings and, from the first call to start, the agent, which is built with
 * the bundled language knowledge and the window's services. key_generation_ is a shared counter
 * that gates keychain answers. refresh_key tags each query with a new value, and a newer refresh,
 * reset or the destructor (which stores -1) makes older answers drop. send reaches the agent only
 * with consent and a complete configuration, and builds a fresh provider for every message.
 */
#include "tonvel_ui/models/assistant/assistant_model.hpp"

#include <utility>

#include "tonvel_ui/core/assistant/assistant_panel.hpp"
#include "tonvel_ui/core/assistant/language_knowledge.hpp"
#include "tonvel_ui/models/assistant/assistant_agent.hpp"
#include "tonvel_ui/models/assistant/assistant_keychain.hpp"
#include "tonvel_ui/models/assistant/assistant_settings.hpp"

namespace tonvel_ui::models {

AssistantModel::AssistantModel(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)), settings_(new AssistantSettings(services_.settings, this)) {}

AssistantModel::~AssistantModel() {
  *key_generation_ = -1;
  if (agent_) agent_->cancel();
}

AssistantAgent* AssistantModel::agent() const { return agent_.data(); }

AssistantAgent& AssistantModel::start() {
  if (!agent_) {
    agent_ = new AssistantAgent(&services_.workspace, core::LanguageKnowledge::bundled().text,
                                AssistantAgent::Services{.window = services_.window}, this);
  }
  return *agent_;
}

void AssistantModel::reset() {
  ++*key_generation_;
  key_present_ = false;
  if (agent_) {
    agent_->cancel();
    // Deleting through the QPointer leaves agent_ null, so the next start builds a new agent.
    delete agent_.data();
  }
}

void AssistantModel::refresh_key() {
  const int generation = ++*key_generation_;
  AssistantKeychain(services_.secrets)
      .has_key(settings_->kind(), [this, generation, live = key_generation_](bool present) {
        if (*live != generation) return;
        key_present_ = present;
        emit keyChecked();
      });
}

bool AssistantModel::configured() const {
  return core::is_configured(settings_->kind(), key_present_, settings_->provider_settings().model);
}

std::shared_ptr<AssistantProvider> AssistantModel::make_provider() const {
  return models::make_provider(settings_->provider_settings(), services_.secrets, services_.transport);
}

bool AssistantModel::send(const std::string& text) {
  if (!agent_ || !settings_->has_consent() || !configured()) return false;
  return agent_->send(text, make_provider());
}

}  // namespace tonvel_ui::models
