#pragma once
// The assistant workspace as the window makes it, for the widget and
// picture tests: the faked dialogs with an in-memory keyring and a
// transport that answers from a queue, replies written in the
// chat-completions format, and the window's model over the fake compiler.

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tonvel_ui/models/assistant/assistant_model.hpp"
#include "tonvel_ui/models/instrument_lab/instrument_lab_workspace.hpp"
#include "tonvel_ui/models/notification_hub.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/models/wavelab/wave_lab_workspace.hpp"
#include "tonvel_ui/testing/fake_window_services.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_ui/testing/view_test_support.hpp"
#include "tonvel_ui/views/assistant/assistant_space.hpp"
#include "tonvel_ui/views/documentation/documentation_space.hpp"
#include "tonvel_ui/views/instrument_lab/instrument_lab_space.hpp"
#include "tonvel_ui/views/workspaces.hpp"

namespace tonvel_ui::views::assistant_testing {


// Lets every queued answer (keyring, transport, agent steps) arrive.
inline void assistant_settle() {
  for (int i = 0; i < 20; ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

inline QByteArray chat_answer(const std::string& text) {
  QJsonObject message{{"role", "assistant"}, {"content", QString::fromStdString(text)}};
  QJsonObject choice{{"message", message}, {"finish_reason", "stop"}};
  QJsonObject usage{{"prompt_tokens", 12}, {"completion_tokens", 5}};
  return QJsonDocument(QJsonObject{{"choices", QJsonArray{choice}}, {"usage", usage}}).toJson(QJsonDocument::Compact);
}

// One reply of the model calling propose_patch once per (id, text).
inline QByteArray propose_answer(const std::string& path, const std::vector<std::pair<std::string, std::string>>& patches) {
  QJsonArray calls;
  for (const auto& [id, text] : patches) {
    const QJsonObject arguments{{"path", QString::fromStdString(path)},
                                {"new_text", QString::fromStdString(text)},
                                {"summary", QString::fromStdString("Patch " + id)}};
    calls.append(QJsonObject{
        {"id", QString::fromStdString(id)},
        {"type", "function"},
        {"function", QJsonObject{{"name", "propose_patch"},
                                 {"arguments", QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact))}}}});
  }
  QJsonObject choice{{"message", QJsonObject{{"role", "assistant"}, {"content", ""}, {"tool_calls", calls}}},
                     {"finish_reason", "tool_calls"}};
  return QJsonDocument(QJsonObject{{"choices", QJsonArray{choice}}}).toJson(QJsonDocument::Compact);
}

struct AssistantRig {
  models::testing::TestWindow window;
  models::MemorySettings settings;
  models::NotificationHub hub;
  testing::NoDialogs ui;
  testing::RecordedCommands commands;
  // The library's sessions: the assistant and the composer compile for real.
  models::testing::FakeWindowServices services = models::testing::FakeWindowServices::over_library();
  // The window's assistant model, kept between visits.
  std::unique_ptr<models::AssistantModel> assistant = make_assistant_model(window.model, settings, ui, services);
  std::unique_ptr<models::DocumentationModel> documentation = make_documentation_model(window.model, settings, services);
  std::unique_ptr<models::InstrumentLabWorkspace> instrument_lab =
      make_instrument_lab_workspace(window.model, settings, services);
  std::unique_ptr<models::WaveLabVisit> wave_lab = std::make_unique<models::WaveLabVisit>(window.model, settings);
  std::unique_ptr<AssistantSpace> space;

  // The fakes answer from the event loop: let their last answers arrive
  // while they still exist.
  ~AssistantRig() {
    space.reset();
    assistant_settle();
  }

  void set(const char* key, const QString& value) { settings.values[QString::fromLatin1(key)] = value; }
  void set_key(const std::string& kind, const QByteArray& key) { ui.secrets.items[kind] = key; }

  // The workspace as the window makes it, shown.
  AssistantSpace* open() {
    QWidget* made = make_workspace(core::Space::assistant,
                                   {window.model, window.undo, commands, settings, hub, ui, services, *assistant, *documentation, *instrument_lab, *wave_lab});
    space.reset(qobject_cast<AssistantSpace*>(made));
    if (!space) return nullptr;
    space->resize(1200, 760);
    space->show();
    assistant_settle();
    return space.get();
  }

  QPushButton* button(const QString& text) const {
    for (auto* b : space->findChildren<QPushButton*>()) {
      if (b->text() == text && b->isVisible()) return b;
    }
    return nullptr;
  }

  void type_and_return(const QString& text) {
    space->input()->setFocus();
    space->input()->setPlainText(text);
    QTest::keyClick(space->input(), Qt::Key_Return);
  }

  void answer(QByteArray body) { ui.http->results.push_back(models::HTTPAnswer{std::move(body), 200}); }
};

}  // namespace tonvel_ui::views::assistant_testing
