// The assistant workspace's model as the window keeps it: the key read for
// the kind chosen at that moment, the agent of one visit and its reset, and
// a message sent only with consent and a configured provider.

#include "tonvel_ui/models/assistant/assistant_model.hpp"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_ui/models/assistant/assistant_agent.hpp"
#include "tonvel_ui/models/assistant/assistant_settings.hpp"
#include "tonvel_ui/models/assistant/document_workspace.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/testing/fake_secret_store.hpp"
#include "tonvel_ui/testing/fake_transport.hpp"
#include "tonvel_ui/testing/fake_window_services.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_ui/testing/scripted_provider.hpp"

using namespace tonvel_ui;
using models::AssistantModel;

namespace {

// A window's assistant model over in-memory settings, keyring and
// transports.
struct AssistantModelRig {
  models::testing::TestWindow w;
  models::MemorySettings settings;
  models::testing::FakeSecretStore secrets;
  std::shared_ptr<models::testing::FakeTransport::Record> http =
      std::make_shared<models::testing::FakeTransport::Record>();
  models::testing::FakeWindowServices services;
  AssistantModel assistant{{.workspace = w.model.assistant_workspace(),
                            .settings = settings,
                            .secrets = secrets,
                            .transport = [this] { return std::make_unique<models::testing::FakeTransport>(http); },
                            .window = services}};
};

const QByteArray kChatAnswer =
    R"({"choices":[{"message":{"role":"assistant","content":"Hi."},"finish_reason":"stop"}]})";

}  // namespace

class AssistantModelTest : public QObject {
  Q_OBJECT

 private slots:
  void theKeyIsReadForTheKindChosenAndALateAnswerIsDropped() {
    AssistantModelRig rig;
    rig.secrets.items["openAI"] = "sk-1";
    QSignalSpy checked(&rig.assistant, &AssistantModel::keyChecked);
    rig.assistant.refresh_key();
    models::testing::settle();
    QCOMPARE(checked.size(), 1);
    QVERIFY(!rig.assistant.key_present());

    // The provider changes while the first reading is under way: only the
    // newer answer counts.
    rig.assistant.refresh_key();
    rig.assistant.settings().set_provider_raw("openAI");
    rig.assistant.refresh_key();
    models::testing::settle();
    QCOMPARE(checked.size(), 2);
    QVERIFY(rig.assistant.key_present());
    // A key, but no model chosen yet.
    QVERIFY(!rig.assistant.configured());
    rig.assistant.settings().store_entries(core::AssistantProviderKind::OpenAI, "", "gpt");
    QVERIFY(rig.assistant.configured());

    // A reset forgets the key, and a reading it overtakes goes unheard.
    rig.assistant.refresh_key();
    rig.assistant.reset();
    models::testing::settle();
    QCOMPARE(checked.size(), 2);
    QVERIFY(!rig.assistant.key_present());
  }

  void theAgentOfAVisitLastsUntilTheReset() {
    AssistantModelRig rig;
    QVERIFY(rig.assistant.agent() == nullptr);
    // Nothing to send to before the workspace has started.
    QVERIFY(!rig.assistant.send("hello"));

    models::AssistantAgent& agent = rig.assistant.start();
    QVERIFY(&rig.assistant.start() == &agent);
    QVERIFY(rig.assistant.agent() == &agent);

    // Anthropic without a key: nothing leaves, no transport is made.
    QVERIFY(!rig.assistant.send("hello"));
    // A server on this computer needs neither key nor consent.
    rig.assistant.settings().set_provider_raw("local");
    rig.assistant.refresh_key();
    models::testing::settle();
    QVERIFY(rig.assistant.configured());
    QVERIFY(rig.http->requests.empty());
    rig.http->results.push_back(models::HTTPAnswer{kChatAnswer, 200});
    QVERIFY(rig.assistant.send("hello"));
    models::testing::settle();
    QCOMPARE(rig.http->requests.size(), std::size_t{1});
    QCOMPARE(agent.messages().size(), std::size_t{2});

    // A remote host asks for consent first.
    rig.assistant.settings().store_entries(core::AssistantProviderKind::Local, "http://10.0.0.5:8080/v1", "llama");
    QVERIFY(rig.assistant.configured());
    QVERIFY(!rig.assistant.settings().has_consent());
    QVERIFY(!rig.assistant.send("more"));
    QCOMPARE(rig.http->requests.size(), std::size_t{1});

    // The reset stops a running reply and ends the conversation; the next
    // start is a new one.
    rig.assistant.settings().allow();
    QVERIFY(rig.assistant.send("more"));
    QVERIFY(agent.is_working());
    QPointer<models::AssistantAgent> gone = &agent;
    rig.assistant.reset();
    QVERIFY(gone.isNull());
    QVERIFY(rig.assistant.agent() == nullptr);
    QVERIFY(rig.assistant.start().messages().empty());
    models::testing::settle();
  }
};

TONVEL_QT_TEST(AssistantModelTest)

#include "assistant_model_test.moc"
