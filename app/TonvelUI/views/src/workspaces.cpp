#include "tonvel_ui/views/workspaces.hpp"

#include <QCoreApplication>
#include <array>

#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_ui/views/piano_roll_view.hpp"
#include "tonvel_ui/views/studio_space.hpp"

namespace tonvel_ui::views {

namespace {

using core::Space;

QWidget* make_studio(const WindowParts& parts) {
  auto* space = new StudioSpace(parts.model, parts.settings);
  dock_piano_roll(*space, parts.model);
  return space;
}

// Each workspace's view adds its factory here, in its own row.
constexpr std::array<WorkspaceRow, 9> kWorkspaces{{
    {Space::code, nullptr},
    {Space::compiler, nullptr},
    {Space::studio, make_studio},
    {Space::waveLab, nullptr},
    {Space::instrumentLab, nullptr},
    {Space::score, nullptr},
    {Space::documentation, nullptr},
    {Space::library, nullptr},
    {Space::assistant, nullptr},
}};

constexpr bool workspaces_in_order() {
  for (std::size_t i = 0; i < kWorkspaces.size(); ++i) {
    if (kWorkspaces[i].space != core::kSpaces[i].space) return false;
  }
  return kWorkspaces.size() == core::kSpaces.size();
}
static_assert(workspaces_in_order(), "one workspace row per space, in the spaces' order");

QWidget* not_built_yet(Space space) {
  const core::SpaceRow& row = core::row(space);
  return new tonvel_design::widgets::EmptyState(
      QCoreApplication::translate("Workspaces", row.title.data(), nullptr),
      QCoreApplication::translate("Workspaces", "This workspace is not available yet."),
      QString::fromUtf8(row.symbol.data(), static_cast<qsizetype>(row.symbol.size())));
}

}  // namespace

std::span<const WorkspaceRow> workspace_table() { return kWorkspaces; }

QWidget* make_workspace(Space space, const WindowParts& parts) {
  const WorkspaceRow& row = kWorkspaces[static_cast<std::size_t>(space)];
  QWidget* view = row.make ? row.make(parts) : not_built_yet(space);
  const std::string_view raw = core::row(space).raw;
  if (view->objectName().isEmpty()) {
    view->setObjectName(QStringLiteral("workspace-") + QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size())));
  }
  return view;
}

}  // namespace tonvel_ui::views
