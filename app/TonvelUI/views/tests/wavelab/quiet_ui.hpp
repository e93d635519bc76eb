#pragma once
// The desktop's services for the wave lab's views tested outside a
// window: no panel opens, nothing is chosen, nothing reaches the clipboard
// or the file manager, and motion is not reduced.

#include <filesystem>
#include <optional>
#include <vector>

#include "tonvel_ui/views/ui_services.hpp"

namespace tonvel_ui::views::testing {

class QuietUi final : public UiServices {
 public:
  void alert(QWidget*, AlertStyle, const QString&, const QString&) override {}
  SaveAnswer ask_to_save(QWidget*, const QString&) override { return SaveAnswer::cancel; }
  std::optional<std::filesystem::path> save_path(QWidget*, const QString&, const QString&, const QString&) override {
    return std::nullopt;
  }
  std::vector<std::filesystem::path> open_paths(QWidget*) override { return {}; }
  std::optional<std::filesystem::path> open_file(QWidget*, const QString&, const QString&) override {
    return std::nullopt;
  }
  bool reduce_motion() const override { return false; }
  void set_clipboard_text(const QString&) override {}
  void show_in_folder(const std::filesystem::path&) override {}
};

}  // namespace tonvel_ui::views::testing
