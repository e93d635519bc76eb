#pragma once
// The application's services over fakes, for the window tests: recorded
// dialogs whose answers the test sets, the models' fake audio service and
// compiler sessions (one per window, kept for the test), a manual clock,
// and the document controller over them.

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "tonvel_ui/core/space.hpp"
#include "tonvel_ui/models/notification_hub.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/testing/fake_secret_store.hpp"
#include "tonvel_ui/testing/fake_transport.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_ui/views/root_view.hpp"
#include "tonvel_ui/views/ui_services.hpp"
#include "tonvel_ui/views/window_toolbar.hpp"
#include "zuph/document_controller.hpp"
#include "zuph/document_window.hpp"

namespace zuph::testing {

// Bars of four beats at 96 bpm (2.5 s each), numbered from 1, over the
// first 92.5 s.
inline void add_bars_at_96_bpm(tonvel_bridge::Timeline& t) {
  for (std::int64_t i = 0; i < 37; ++i) {
    tonvel_bridge::TimelineBar bar;
    bar.number = i + 1;
    bar.at_sec = static_cast<double>(i) * 2.5;
    for (int b = 0; b < 4; ++b) bar.beat_sec.push_back(bar.at_sec + b * 0.625);
    t.bars.push_back(bar);
  }
}

class FakeUi final : public tonvel_ui::views::UiServices {
 public:
  struct Alert {
    AlertStyle style;
    QString title;
    QString text;
  };
  std::vector<Alert> alerts;
  std::deque<SaveAnswer> save_answers;
  std::vector<QString> asked_to_save;
  std::optional<std::filesystem::path> save_answer;
  std::vector<QString> suggested_names;
  std::vector<std::filesystem::path> to_open;
  // The answer of the next open panel for one file, and the filters asked.
  std::optional<std::filesystem::path> file_to_open;
  std::vector<QString> open_filters;
  bool reduced_motion = false;
  QString clipboard;
  std::vector<std::filesystem::path> shown;
  std::vector<QString> web_addresses;

  void alert(QWidget*, AlertStyle style, const QString& title, const QString& text) override {
    alerts.push_back({style, title, text});
  }
  SaveAnswer ask_to_save(QWidget*, const QString& document) override {
    asked_to_save.push_back(document);
    if (save_answers.empty()) return SaveAnswer::cancel;
    const SaveAnswer a = save_answers.front();
    save_answers.pop_front();
    return a;
  }
  std::optional<std::filesystem::path> save_path(QWidget*, const QString&, const QString& suggested,
                                                 const QString&) override {
    suggested_names.push_back(suggested);
    return save_answer;
  }
  std::vector<std::filesystem::path> open_paths(QWidget*) override { return to_open; }
  std::optional<std::filesystem::path> open_file(QWidget*, const QString&, const QString& filter) override {
    open_filters.push_back(filter);
    return file_to_open;
  }
  bool reduce_motion() const override { return reduced_motion; }
  void set_clipboard_text(const QString& text) override { clipboard = text; }
  void show_in_folder(const std::filesystem::path& path) override { shown.push_back(path); }
  void open_web_address(const QString& address) override { web_addresses.push_back(address); }
  tonvel_ui::models::SecretStore& secret_store() override { return secrets; }
  std::unique_ptr<tonvel_ui::models::HTTPTransport> make_transport() override {
    return std::make_unique<tonvel_ui::models::testing::FakeTransport>(http);
  }
  tonvel_ui::models::testing::FakeSecretStore secrets;
  std::shared_ptr<tonvel_ui::models::testing::FakeTransport::Record> http =
      std::make_shared<tonvel_ui::models::testing::FakeTransport::Record>();
};

struct Shell {
  tonvel_ui::models::MemorySettings settings;
  tonvel_ui::models::testing::FakeAudio audio;
  tonvel_ui::models::ManualScheduler clock;
  tonvel_ui::models::ManualExecutor executor;
  tonvel_ui::models::NotificationHub hub;
  FakeUi ui;
  // The sessions of the windows, in the order they opened.
  std::vector<tonvel_ui::models::testing::FakeCompiler*> compilers;
  std::unique_ptr<DocumentController> documents;

  // `work`: where the windows run their heavy work instead of the manual
  // executor (a test that needs it done on other threads).
  explicit Shell(tonvel_ui::models::Executor* work = nullptr) {
    documents = std::make_unique<DocumentController>(tonvel_ui::views::ShellServices{
        audio, clock, work != nullptr ? *work : executor, settings, hub, ui, [this] {
          auto c = std::make_unique<tonvel_ui::models::testing::FakeCompiler>();
          compilers.push_back(c.get());
          return c;
        }});
  }
  ~Shell() { documents.reset(); }

  // A new project window, shown and active, its first show handled.
  DocumentWindow* window() {
    DocumentWindow* w = documents->new_document(true);
    settle(w);
    return w;
  }
  // The window of the document at `path`, shown and active, its first show
  // handled; null when the document does not open.
  DocumentWindow* open(const std::filesystem::path& path) {
    DocumentWindow* w = documents->open(path);
    if (w != nullptr) settle(w);
    return w;
  }
  static void settle(DocumentWindow* w) {
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QCoreApplication::processEvents();
  }
};

// The window's workspace `space`, opened with a click on its option in the
// toolbar's workspace picker, as the user opens it; null when the workspace
// shown then is not a `SpaceView`.
template <typename SpaceView>
SpaceView* pick_workspace(DocumentWindow* w, tonvel_ui::core::Space space) {
  QTest::mouseClick(w->root().toolbar()->picker_option(static_cast<int>(space)), Qt::LeftButton);
  return qobject_cast<SpaceView*>(w->root().workspace());
}

}  // namespace zuph::testing
