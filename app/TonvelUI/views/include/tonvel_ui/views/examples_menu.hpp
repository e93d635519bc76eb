#pragma once
// The "Examples" menu of every window: one submenu per category ("Rhythm
// (4)"), one item per example with its description as the tip, and the item
// that shows the folder of the copies. Choosing an example copies it into
// the copies folder and opens the copy; a failure is shown as an alert and
// changes nothing else.

#include <QMenu>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "tonvel_ui/core/bundled_examples.hpp"

namespace tonvel_ui::models {
class DocumentOpener;
}

namespace tonvel_ui::views {

// What opening an example needs from the application.
struct ExampleServices {
  // Opens the copy as a document.
  models::DocumentOpener& opener;
  // Shows a modal alert with the text.
  std::function<void(const QString&)> alert;
  // Shows a folder in the file manager.
  std::function<void(const std::filesystem::path&)> show_folder;
};

class ExamplesMenu final : public QMenu {
  Q_OBJECT

 public:
  // `folder` is the examples folder (none when the build ships none);
  // `copies` the folder the copies go to.
  ExamplesMenu(std::vector<core::BundledExample> examples, std::optional<std::filesystem::path> folder,
               std::filesystem::path copies, ExampleServices services, QWidget* parent = nullptr);

  // Copies the example and opens the copy.
  void open_example(const core::BundledExample& example);

 private:
  std::optional<std::filesystem::path> folder_;
  std::filesystem::path copies_;
  ExampleServices services_;
};

}  // namespace tonvel_ui::views
