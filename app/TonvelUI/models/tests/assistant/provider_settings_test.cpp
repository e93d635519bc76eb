/*
 * Checks ProviderSettings in three areas. First, a kind's default address and model are used only
 * when the argument is absent, not when it is an empty string. Second, host() and is_on_this_mac()
 * are checked across URL shapes. Third, the JSON form is checked for exact output, a round trip
 * and refusal of bad input.
 */
#include "tonvel_ui/models/assistant/provider_settings.hpp"

#include <QTest>

#include "tonvel_design/testing/qt_test_registry.hpp"

using namespace tonvel_ui::models;
using tonvel_ui::core::AssistantProviderKind;

class ProviderSettingsTest : public QObject {
  Q_OBJECT

 private slots:
  // OpenAI gets its default address and an empty model. OpenRouter, given std::nullopt and an
  // empty string, fills in the address but keeps the empty model. Local, given an empty address,
  // keeps it empty and defaults the model to "default".
  void onlyAbsenceMeansDefault() {
    const ProviderSettings open_ai(AssistantProviderKind::OpenAI);
    QCOMPARE(open_ai.base_url, std::string("https://api.openai.com/v1"));
    QCOMPARE(open_ai.model, std::string());
    const ProviderSettings router(AssistantProviderKind::OpenRouter, std::nullopt, std::string());
    QCOMPARE(router.base_url, std::string("https://openrouter.ai/api/v1"));
    QCOMPARE(router.model, std::string());
    const ProviderSettings local(AssistantProviderKind::Local, std::string());
    QCOMPARE(local.base_url, std::string());
    QCOMPARE(local.model, std::string("default"));
  }

  // When a base cannot be read as an absolute URL with a host, host() returns the text unchanged,
  // as in the "not an address" and "empty" rows. User info makes a base non-local even when the
  // host is localhost.
  void hostAndThisComputer_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("local");
    QTest::newRow("default local") << "http://127.0.0.1:8080/v1" << "127.0.0.1" << true;
    QTest::newRow("capitals, any port") << "http://LOCALHOST:1234/v1" << "localhost" << true;
    QTest::newRow("bracketed IPv6 loopback") << "http://[::1]:8080/v1" << "::1" << true;
    QTest::newRow("https on this computer") << "https://localhost" << "localhost" << true;
    QTest::newRow("hosted") << "https://api.anthropic.com" << "api.anthropic.com" << false;
    QTest::newRow("private network") << "http://192.168.1.5/v1" << "192.168.1.5" << false;
    // The user name "localhost" and password "80" of a host elsewhere.
    QTest::newRow("user info naming localhost") << "http://localhost:80@evil.example/v1" << "evil.example" << false;
    QTest::newRow("user info on localhost") << "http://user:pw@localhost:8080/v1" << "localhost" << false;
    // Reads as the scheme "localhost" with no host.
    QTest::newRow("no scheme") << "localhost:8080" << "localhost:8080" << false;
    QTest::newRow("not an address") << "http://exa mple.com" << "http://exa mple.com" << false;
    QTest::newRow("empty") << "" << "" << false;
    QTest::newRow("a name ending in localhost") << "http://notlocalhost/v1" << "notlocalhost" << false;
  }
  void hostAndThisComputer() {
    QFETCH(QString, base);
    QFETCH(QString, host);
    QFETCH(bool, local);
    // The Local kind takes the tested base as given.
    const ProviderSettings settings(AssistantProviderKind::Local, base.toStdString());
    QCOMPARE(QString::fromStdString(settings.host()), host);
    QCOMPARE(settings.is_on_this_mac(), local);
  }

  void jsonForm() {
    const ProviderSettings settings(AssistantProviderKind::OpenRouter, std::string("https://x/y"), std::string("a/b"));
    // Keys come out in alphabetical order, slashes are escaped as "\/", and the kind is written
    // "openRouter".
    QCOMPARE(settings.json(), std::string(R"({"baseURL":"https:\/\/x\/y","kind":"openRouter","model":"a\/b"})"));
    QCOMPARE(ProviderSettings::from_json(settings.json()), std::optional<ProviderSettings>(settings));
    // Each text must be refused: a missing model, a kind with the wrong case, a non-string
    // baseURL, an array in place of an object, and empty input.
    for (const char* refused : {
             R"({"kind":"local","baseURL":"x"})",                 // all three are required
             R"({"kind":"OpenAI","baseURL":"x","model":"m"})",    // raw values are exact
             R"({"kind":"local","baseURL":1,"model":"m"})",
             R"(["local","x","m"])",
             "",
         }) {
      // The refused text is the failure message, so a failing row names itself.
      QVERIFY2(!ProviderSettings::from_json(refused), refused);
    }
  }
};

TONVEL_QT_TEST(ProviderSettingsTest)
#include "provider_settings_test.moc"
