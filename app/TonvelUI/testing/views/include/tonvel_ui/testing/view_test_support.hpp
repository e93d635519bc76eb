#pragma once
// What a window lends its workspaces, faked for view tests: dialogs that
// answer nothing (and note the alerts shown, the web pages asked for and
// the text put on the clipboard), an in-memory keyring, a transport that
// answers the assistant's requests from a queue the test fills, and a
// command runner that records the rows it is asked to run.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tonvel_ui/testing/fake_secret_store.hpp"
#include "tonvel_ui/testing/fake_transport.hpp"
#include "tonvel_ui/views/command_runner.hpp"
#include "tonvel_ui/views/ui_services.hpp"

namespace tonvel_ui::views::testing {

class NoDialogs final : public UiServices {
 public:
  std::vector<QString> web_addresses;
  models::testing::FakeSecretStore secrets;
  // Every request of every transport made, and the answers to give.
  std::shared_ptr<models::testing::FakeTransport::Record> http =
      std::make_shared<models::testing::FakeTransport::Record>();
  int transports_made = 0;
  // The title and text of each alert.
  std::vector<std::pair<QString, QString>> alerts;
  // The clipboard's text; none until something is copied.
  std::optional<QString> clipboard;

  void alert(QWidget*, AlertStyle, const QString& title, const QString& text) override {
    alerts.emplace_back(title, text);
  }
  SaveAnswer ask_to_save(QWidget*, const QString&) override { return SaveAnswer::cancel; }
  std::optional<std::filesystem::path> save_path(QWidget*, const QString&, const QString&, const QString&) override {
    return std::nullopt;
  }
  std::vector<std::filesystem::path> open_paths(QWidget*) override { return {}; }
  std::optional<std::filesystem::path> open_file(QWidget*, const QString&, const QString&) override {
    return std::nullopt;
  }
  bool reduce_motion() const override { return false; }
  void set_clipboard_text(const QString& text) override { clipboard = text; }
  void show_in_folder(const std::filesystem::path&) override {}
  void open_web_address(const QString& address) override { web_addresses.push_back(address); }
  models::SecretStore& secret_store() override { return secrets; }
  std::unique_ptr<models::HTTPTransport> make_transport() override {
    ++transports_made;
    return std::make_unique<models::testing::FakeTransport>(http);
  }
};

class RecordedCommands final : public CommandRunner {
 public:
  std::vector<std::string> ran;

  void run(const core::CommandRow& row) override { ran.emplace_back(row.id); }
  core::CommandContext command_context() const override { return {}; }
};

}  // namespace tonvel_ui::views::testing
