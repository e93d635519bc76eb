#include "tonvel_ui/models/assistant/assistant_keychain.hpp"

#include <QTest>
#include <filesystem>

#include "tonvel_ui/testing/fake_secret_store.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_project/testing/package_layout.hpp"
#include "tonvel_ui/models/assistant/qt_keychain_store.hpp"

using namespace tonvel_ui::models;
using namespace tonvel_ui::models::testing;
using tonvel_ui::core::AssistantProviderKind;

namespace {

constexpr int kKeychainWaitMs = 30000;

// Records the answers of the keychain in the order they come.
struct KeychainAnswers {
  std::vector<std::string> seen;
  std::size_t expected = 0;

  std::function<void(std::string)> key(const char* label) {
    ++expected;
    return [this, label](const std::string& k) { seen.push_back(std::string(label) + "=" + k); };
  }
  std::function<void(bool)> flag(const char* label) {
    ++expected;
    return [this, label](bool b) { seen.push_back(std::string(label) + "=" + (b ? "true" : "false")); };
  }
  bool wait() {
    return QTest::qWaitFor([this] { return seen.size() >= expected; }, kKeychainWaitMs) && seen.size() == expected;
  }
};

// Sets environment variables for one test and restores them after.
class KeychainEnvironment {
 public:
  void set(const char* name, const QByteArray& value) {
    saved_.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
    qputenv(name, value);
  }
  void unset(const char* name) {
    saved_.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
    qunsetenv(name);
  }
  ~KeychainEnvironment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->was_set) {
        qputenv(it->name, it->value);
      } else {
        qunsetenv(it->name);
      }
    }
  }

 private:
  struct Saved {
    const char* name;
    bool was_set;
    QByteArray value;
  };
  std::vector<Saved> saved_;
};

}  // namespace

class AssistantKeychainTest : public QObject {
  Q_OBJECT

 private slots:
  // A write asked before a read is seen by it; answers keep the order of
  // the calls and none comes inside a call.
  void storesReadsAndRemovesInOrder() {
    FakeSecretStore store;
    AssistantKeychain keychain(store);
    KeychainAnswers answers;
    keychain.set_key("abc", AssistantProviderKind::OpenRouter, answers.flag("set"));
    keychain.key(AssistantProviderKind::OpenRouter, answers.key("key"));
    keychain.has_key(AssistantProviderKind::OpenAI, answers.flag("other kind"));
    keychain.set_key("", AssistantProviderKind::OpenRouter, answers.flag("remove"));
    keychain.has_key(AssistantProviderKind::OpenRouter, answers.flag("has"));
    QVERIFY(answers.seen.empty());
    QVERIFY(answers.wait());
    const std::vector<std::string> expected{"set=true", "key=abc", "other kind=false", "remove=true", "has=false"};
    QCOMPARE(answers.seen, expected);
    const std::vector<std::string> log{"write openRouter", "read openRouter", "read openAI", "remove openRouter",
                                       "read openRouter"};
    QCOMPARE(store.log, log);
  }

  void eachKindHasItsOwnAccount() {
    FakeSecretStore store;
    AssistantKeychain keychain(store);
    KeychainAnswers answers;
    for (const auto& row : tonvel_ui::core::kProviderKinds) {
      keychain.set_key(std::string(row.raw_value) + "-key", row.kind, answers.flag("set"));
    }
    QVERIFY(answers.wait());
    QCOMPARE(store.items.size(), std::size_t{4});
    QCOMPARE(store.items.at("anthropic"), QByteArray("anthropic-key"));
    QCOMPARE(store.items.at("openAI"), QByteArray("openAI-key"));
    QCOMPARE(store.items.at("openRouter"), QByteArray("openRouter-key"));
    QCOMPARE(store.items.at("local"), QByteArray("local-key"));
  }

  // The new key is written over the old one; a failed write keeps the old.
  void aFailedWriteKeepsTheOldKey() {
    FakeSecretStore store;
    store.items["anthropic"] = "old";
    store.fail_writes = true;
    AssistantKeychain keychain(store);
    KeychainAnswers answers;
    keychain.set_key("new", AssistantProviderKind::Anthropic, answers.flag("set"));
    keychain.key(AssistantProviderKind::Anthropic, answers.key("key"));
    QVERIFY(answers.wait());
    QCOMPARE(answers.seen, (std::vector<std::string>{"set=false", "key=old"}));
    QCOMPARE(store.log, (std::vector<std::string>{"write anthropic", "read anthropic"}));
  }

  void keysWithControlCharactersAreRefused_data() {
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<bool>("stored");
    QTest::newRow("line break") << QByteArray("sk-a\nb") << false;
    QTest::newRow("tab") << QByteArray("\tsk") << false;
    QTest::newRow("nul") << QByteArray("sk\0x", 4) << false;
    QTest::newRow("delete") << QByteArray("sk\x7F") << false;
    QTest::newRow("next line U+0085") << QByteArray("sk\xC2\x85") << false;
    QTest::newRow("U+009F") << QByteArray("\xC2\x9Fsk") << false;
    QTest::newRow("space inside") << QByteArray("sk a") << true;
    QTest::newRow("no-break space U+00A0") << QByteArray("sk\xC2\xA0") << true;
    QTest::newRow("letters beyond ASCII") << QByteArray("sk-\xC3\xA9\xE2\x82\xAC") << true;
  }
  void keysWithControlCharactersAreRefused() {
    QFETCH(QByteArray, key);
    QFETCH(bool, stored);
    FakeSecretStore store;
    store.items["openAI"] = "old";
    AssistantKeychain keychain(store);
    KeychainAnswers answers;
    keychain.set_key(key.toStdString(), AssistantProviderKind::OpenAI, answers.flag("set"));
    QVERIFY(answers.seen.empty());
    QVERIFY(answers.wait());
    QCOMPARE(answers.seen.front(), std::string(stored ? "set=true" : "set=false"));
    QCOMPARE(store.items.at("openAI"), stored ? key : QByteArray("old"));
    if (!stored) QVERIFY(store.log.empty());
  }

  void unreadableBytesAreRepaired() {
    FakeSecretStore store;
    store.items["local"] = "ab\xE2\x82";
    AssistantKeychain keychain(store);
    KeychainAnswers answers;
    keychain.key(AssistantProviderKind::Local, answers.key("key"));
    QVERIFY(answers.wait());
    QCOMPARE(answers.seen.front(), std::string("key=ab\xEF\xBF\xBD"));
  }

  // As on a build machine: no session bus and no display. The system
  // keyring cannot be reached, so a key reads as "", storing fails, and
  // nothing at all is written in place of the keyring (no plain file).
  void withoutAKeyringNothingIsStored() {
    tonvel_project::testing::TempDir home;
    KeychainEnvironment env;
    env.unset("DBUS_SESSION_BUS_ADDRESS");
    env.unset("DISPLAY");
    env.unset("WAYLAND_DISPLAY");
    env.set("HOME", QByteArray::fromStdString(home.path().string()));
    env.set("XDG_CONFIG_HOME", QByteArray::fromStdString((home / "config").string()));
    env.set("XDG_DATA_HOME", QByteArray::fromStdString((home / "data").string()));
    env.set("XDG_RUNTIME_DIR", QByteArray::fromStdString((home / "run").string()));

    QtKeychainStore store(QStringLiteral("ai.quillet.zuph.tonvel.assistant.tests"));
    AssistantKeychain keychain(store);
    KeychainAnswers answers;
    keychain.set_key("sk-never-stored", AssistantProviderKind::Anthropic, answers.flag("set"));
    keychain.key(AssistantProviderKind::Anthropic, answers.key("key"));
    keychain.has_key(AssistantProviderKind::Anthropic, answers.flag("has"));
    keychain.set_key("", AssistantProviderKind::Anthropic, answers.flag("remove"));
    QVERIFY(answers.seen.empty());
    QVERIFY(answers.wait());
    QCOMPARE(answers.seen, (std::vector<std::string>{"set=false", "key=", "has=false", "remove=true"}));

    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path())) {
      written.push_back(entry.path().string());
    }
    QCOMPARE(written, std::vector<std::string>{});
  }
};

TONVEL_QT_TEST(AssistantKeychainTest)
#include "assistant_keychain_test.moc"
