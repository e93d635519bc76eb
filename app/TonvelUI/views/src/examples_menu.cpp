/*
 * Lists the bundled examples by category, one submenu each titled with its count, such as "Filters
 * (4)". Choosing an example copies its file from the bundled folder into the copies folder and
 * opens the copy through the services. Any failure goes to the optional alert. A last action
 * creates the copies folder and asks the services to show it.
 */
#include "tonvel_ui/views/examples_menu.hpp"

#include <system_error>

#include "tonvel_ui/models/window_services.hpp"

namespace tonvel_ui::views {

ExamplesMenu::ExamplesMenu(std::vector<core::BundledExample> examples, std::optional<std::filesystem::path> folder,
                           std::filesystem::path copies, ExampleServices services, QWidget* parent)
    : QMenu(tr("Examples"), parent), folder_(std::move(folder)), copies_(std::move(copies)),
      services_(std::move(services)) {
  setObjectName(QStringLiteral("examples-menu"));
  setToolTipsVisible(true);
  // With no examples, a disabled note stands in their place, but the separator and the folder
  // action are still added.
  if (examples.empty()) {
    addAction(tr("No example is bundled with this build"))->setEnabled(false);
  }
  for (core::ExampleGroup& group : core::BundledExamples::grouped(std::move(examples))) {
    QMenu* sub = addMenu(QStringLiteral("%1 (%2)").arg(QString::fromStdString(group.category)).arg(group.examples.size()));
    sub->setToolTipsVisible(true);
    for (const core::BundledExample& example : group.examples) {
      QAction* item = sub->addAction(QString::fromStdString(example.title));
      item->setToolTip(QString::fromStdString(example.description));
      // The example is captured by value because the loop's variable does not outlive the loop.
      connect(item, &QAction::triggered, this, [this, example] { open_example(example); });
    }
  }
  addSeparator();
  QAction* show = addAction(tr("Show the Copies in the File Manager"));
  connect(show, &QAction::triggered, this, [this] {
    std::error_code ec;
    std::filesystem::create_directories(copies_, ec);  // a failure is ignored
    if (services_.show_folder) services_.show_folder(copies_);
  });
}

void ExamplesMenu::open_example(const core::BundledExample& example) {
  // Without a bundled folder, choosing an example does nothing and raises no alert.
  if (!folder_) return;
  auto copy = core::BundledExamples::copy(example.file, *folder_, copies_);
  if (!copy) {
    if (services_.alert) services_.alert(QString::fromStdString(copy.error().message));
    return;
  }
  if (auto opened = services_.opener.open_document(*copy); !opened && services_.alert) {
    services_.alert(QString::fromStdString(opened.error()));
  }
}

}  // namespace tonvel_ui::views
