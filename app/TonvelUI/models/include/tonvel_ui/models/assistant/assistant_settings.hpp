#pragma once
// The assistant's stored choices as the workspace and its settings sheet
// read and write them: the mode, the provider, each kind's base address and
// model, and the consents given per kind and host. All five live in the
// settings table and go through the one SettingsStore; the three
// dictionaries are each one JSON text (core's dictionary_setting). Every
// value derived from them (the effective ProviderSettings, the consent key,
// whether consent is given) is computed afresh on each use.

#include <QObject>
#include <string>
#include <string_view>

#include "tonvel_ui/core/assistant/assistant_panel.hpp"
#include "tonvel_ui/models/assistant/provider_settings.hpp"

namespace tonvel_ui::models {

class SettingsStore;

class AssistantSettings final : public QObject {
  Q_OBJECT

 public:
  // The store outlives the settings.
  explicit AssistantSettings(SettingsStore& store, QObject* parent = nullptr);

  // The stored mode, any text; is_compose() only for exactly "compose".
  std::string mode() const;
  bool is_compose() const { return core::is_compose_mode(mode()); }
  void set_mode(std::string_view mode);

  // The stored provider text, and the kind it names (Anthropic when none).
  std::string provider_raw() const;
  core::AssistantProviderKind kind() const { return core::effective_provider_kind(provider_raw()); }
  void set_provider_raw(std::string_view raw);

  // The kind's stored base address and model; its defaults when the
  // dictionary holds no entry, an empty entry staying empty.
  ProviderSettings provider_settings(core::AssistantProviderKind kind) const;
  // Of the chosen kind.
  ProviderSettings provider_settings() const { return provider_settings(kind()); }

  // Writes one kind's address (to "assistantBaseURL"), then its model (to
  // "assistantModels"), leaving the other kinds' entries as they are.
  void store_entries(core::AssistantProviderKind kind, std::string_view base_url, std::string_view model);

  // The chosen kind's raw value, "|" and the host of its address.
  std::string consent_key() const;
  // A server on this computer needs none; otherwise the stored "yes".
  bool has_consent() const;
  // Stores "yes" under the current consent key; never withdrawn.
  void allow();

 signals:
  // One of the five settings was written (by anyone).
  void changed();
  // "assistantProvider" was written.
  void providerChanged();

 private:
  SettingsStore& store_;
};

}  // namespace tonvel_ui::models
