/*
 * Reads and writes the assistant's settings as text rows of the SettingsStore. Mode and provider
 * are plain text. Base URLs, models and consents are dictionaries held as text: read with
 * read_settings_dictionary and rewritten whole with with_settings_entry. Base URLs and models are
 * keyed by the provider's raw value, consents by a consent key. A change to any of these rows
 * signals changed, and a change of the provider row also signals providerChanged.
 */
#include "tonvel_ui/models/assistant/assistant_settings.hpp"

#include "tonvel_ui/core/assistant/dictionary_setting.hpp"
#include "tonvel_ui/models/settings_store.hpp"

namespace tonvel_ui::models {

namespace {

namespace rows = core::settings;

// QString::toStdString yields UTF-8, matching the fromUtf8 used for writing.
std::string assistant_text(const SettingsStore& store, const core::TextSetting& row) {
  return store.read(row).toStdString();
}

void assistant_write(SettingsStore& store, const core::TextSetting& row, std::string_view text) {
  // The size is passed explicitly because a string_view need not end in a null character.
  store.write(row, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace

AssistantSettings::AssistantSettings(SettingsStore& store, QObject* parent) : QObject(parent), store_(store) {
  // The store reports changes to every key; only the assistant's rows are passed on.
  connect(&store_, &SettingsStore::valueChanged, this, [this](const QString& key) {
    const bool provider = is_setting(key, rows::kAssistantProvider);
    if (provider || is_setting(key, rows::kAssistantMode) || is_setting(key, rows::kAssistantBaseURL) ||
        is_setting(key, rows::kAssistantModels) || is_setting(key, rows::kAssistantConsent)) {
      emit changed();
    }
    if (provider) emit providerChanged();
  });
}

std::string AssistantSettings::mode() const { return assistant_text(store_, rows::kAssistantMode); }

void AssistantSettings::set_mode(std::string_view mode) { assistant_write(store_, rows::kAssistantMode, mode); }

std::string AssistantSettings::provider_raw() const { return assistant_text(store_, rows::kAssistantProvider); }

void AssistantSettings::set_provider_raw(std::string_view raw) {
  assistant_write(store_, rows::kAssistantProvider, raw);
}

ProviderSettings AssistantSettings::provider_settings(core::AssistantProviderKind kind) const {
  const auto urls = core::read_settings_dictionary(assistant_text(store_, rows::kAssistantBaseURL));
  const auto models = core::read_settings_dictionary(assistant_text(store_, rows::kAssistantModels));
  // kind_entry picks this provider's entry from each dictionary, so the URL and model saved for
  // one provider do not apply to another.
  return ProviderSettings(kind, core::kind_entry(urls, kind), core::kind_entry(models, kind));
}

// Each row is read, given this provider's entry, and written back whole.
void AssistantSettings::store_entries(core::AssistantProviderKind kind, std::string_view base_url,
                                      std::string_view model) {
  const std::string_view raw = core::provider_kind_info(kind).raw_value;
  assistant_write(store_, rows::kAssistantBaseURL,
                  core::with_settings_entry(assistant_text(store_, rows::kAssistantBaseURL), raw, base_url));
  assistant_write(store_, rows::kAssistantModels,
                  core::with_settings_entry(assistant_text(store_, rows::kAssistantModels), raw, model));
}

// Built from the provider kind and the host of the current provider settings. has_consent and
// allow both use it, so they agree on where consent is recorded.
std::string AssistantSettings::consent_key() const {
  return core::consent_key(kind(), provider_settings().host());
}

bool AssistantSettings::has_consent() const {
  return core::has_consent(provider_settings().is_on_this_mac(),
                           core::read_settings_dictionary(assistant_text(store_, rows::kAssistantConsent)),
                           consent_key());
}

// Records "yes" under the current consent key, in the same dictionary row that has_consent reads.
void AssistantSettings::allow() {
  assistant_write(store_, rows::kAssistantConsent,
                  core::with_settings_entry(assistant_text(store_, rows::kAssistantConsent), consent_key(), "yes"));
}

}  // namespace tonvel_ui::models
