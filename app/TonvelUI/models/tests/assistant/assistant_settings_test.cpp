// The assistant's stored choices through the one settings store, and the
// provider that builds a client for every request.

#include "tonvel_ui/models/assistant/assistant_settings.hpp"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_ui/models/assistant/cancellation.hpp"
#include "tonvel_ui/models/assistant/make_provider.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/testing/fake_secret_store.hpp"
#include "tonvel_ui/testing/fake_transport.hpp"

using namespace tonvel_ui;
using models::AssistantSettings;
using ProviderKind = core::AssistantProviderKind;

namespace {

void settings_settle() {
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
}

}  // namespace

class AssistantSettingsTest : public QObject {
  Q_OBJECT

 private slots:
  void entriesAreWrittenPerKindAndReadBack() {
    models::MemorySettings store;
    AssistantSettings settings(store);
    QCOMPARE(settings.mode(), std::string("chat"));
    QCOMPARE(settings.provider_raw(), std::string("anthropic"));
    QSignalSpy changed(&settings, &AssistantSettings::changed);
    QSignalSpy provider(&settings, &AssistantSettings::providerChanged);

    // An unreadable map counts as empty: saving keeps only what is written.
    store.values["assistantBaseURL"] = QStringLiteral(R"({"openAI":"x","local":1})");
    settings.store_entries(ProviderKind::OpenRouter, "https://or.example/v1", "");
    settings.store_entries(ProviderKind::OpenAI, "https://oa.example/v1", "gpt");
    QCOMPARE(store.values["assistantBaseURL"].toString(),
             QStringLiteral(R"({"openAI":"https:\/\/oa.example\/v1","openRouter":"https:\/\/or.example\/v1"})"));
    QCOMPARE(store.values["assistantModels"].toString(), QStringLiteral(R"({"openAI":"gpt","openRouter":""})"));
    // An empty entry stays empty; a kind without one takes its defaults.
    QCOMPARE(settings.provider_settings(ProviderKind::OpenRouter).model, std::string());
    QCOMPARE(settings.provider_settings(ProviderKind::Local).base_url, std::string("http://127.0.0.1:8080/v1"));
    QCOMPARE(provider.size(), 0);
    QVERIFY(changed.size() >= 4);

    settings.set_provider_raw("openRouter");
    QCOMPARE(provider.size(), 1);
    QCOMPARE(settings.consent_key(), std::string("openRouter|or.example"));
    QVERIFY(!settings.has_consent());
    settings.allow();
    QVERIFY(settings.has_consent());
    QCOMPARE(store.values["assistantConsent"].toString(), QStringLiteral(R"({"openRouter|or.example":"yes"})"));
    // A raw value naming no kind is Anthropic everywhere it is used.
    settings.set_provider_raw("nobody");
    QVERIFY(settings.kind() == ProviderKind::Anthropic);
    QCOMPARE(settings.consent_key(), std::string("anthropic|api.anthropic.com"));
  }

  void everyRequestGetsANewClientAndTheKeyOfThatMoment() {
    models::testing::FakeSecretStore secrets;
    auto record = std::make_shared<models::testing::FakeTransport::Record>();
    int made = 0;
    auto transport = [&] {
      ++made;
      return std::make_unique<models::testing::FakeTransport>(record);
    };
    const QByteArray reply = R"({"content":[{"type":"text","text":"hi"}],"stop_reason":"end_turn"})";
    auto provider = models::make_provider(models::ProviderSettings(ProviderKind::Anthropic), secrets, transport);
    std::vector<bool> answered;
    auto ask = [&] {
      record->results.push_back(models::HTTPAnswer{reply, 200});
      provider->send("S", {core::AssistantTurn::user("hi")}, {}, std::make_shared<models::Cancellation>(),
                     [&](models::AssistantProvider::Answer a) { answered.push_back(a.has_value()); });
    };
    // No key yet: the client refuses before any transport is used.
    ask();
    QVERIFY(answered.empty());  // never inside send()
    settings_settle();
    QCOMPARE(answered, std::vector<bool>{false});
    QCOMPARE(record->requests.size(), std::size_t{0});
    // A key stored since is used by the next request, with a new transport.
    secrets.items["anthropic"] = "sk-ant-1";
    ask();
    ask();
    settings_settle();
    QCOMPARE(answered, (std::vector<bool>{false, true, true}));
    QCOMPARE(made, 3);
    QCOMPARE(record->requests.size(), std::size_t{2});
    bool keyed = false;
    for (const auto& h : record->requests[1].headers) keyed |= h.value == "sk-ant-1";
    QVERIFY(keyed);

    // A local server is sent no key, and its keyring item is never read.
    secrets.items["local"] = "never";
    secrets.log.clear();
    auto local = models::make_provider(models::ProviderSettings(ProviderKind::Local), secrets, transport);
    // The refused first request left its answer queued; the local server
    // answers in its own format.
    record->results.clear();
    record->results.push_back(models::HTTPAnswer{R"({"choices":[{"message":{"content":"ok"},"finish_reason":"stop"}]})", 200});
    local->send("S", {core::AssistantTurn::user("hi")}, {}, nullptr, [&](auto a) { answered.push_back(a.has_value()); });
    settings_settle();
    QCOMPARE(answered.back(), true);
    QVERIFY(secrets.log.empty());
    for (const auto& h : record->requests.back().headers) QVERIFY(h.value.find("never") == std::string::npos);

    // Cancelled while the key was being read: nothing is sent.
    const std::size_t sent = record->requests.size();
    auto cancellation = std::make_shared<models::Cancellation>();
    provider->send("S", {core::AssistantTurn::user("hi")}, {}, cancellation,
                   [&](auto a) { answered.push_back(a.has_value()); });
    cancellation->cancel();
    settings_settle();
    QCOMPARE(answered.back(), false);
    QCOMPARE(record->requests.size(), sent);
  }
};

TONVEL_QT_TEST(AssistantSettingsTest)

#include "assistant_settings_test.moc"
