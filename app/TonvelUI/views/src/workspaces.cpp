/*
 * Maps each space to a factory that builds its workspace widget from a window's parts. kWorkspaces
 * holds one row per space in the order of core::kSpaces, which is checked at compile time.
 * make_workspace picks a row by the space's enum value, and a row without a factory yields an
 * empty-state placeholder instead. The factories connect workspaces to the window's services: save
 * dialogs go through UiServices, the compiler page through a shared setting owned by its space,
 * and the studio's Fit through the notification hub.
 */
#include "tonvel_ui/views/workspaces.hpp"

#include <QCoreApplication>
#include <QKeySequence>
#include <array>

#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_ui/core/bundled_examples.hpp"
#include "tonvel_ui/core/library/library_catalogue.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/notification_hub.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/models/shared_setting.hpp"
#include "tonvel_ui/views/assistant/assistant_space.hpp"
#include "tonvel_ui/views/code/code_space.hpp"
#include "tonvel_ui/views/command_runner.hpp"
#include "tonvel_ui/views/compiler_space.hpp"
#include "tonvel_ui/views/documentation/documentation_space.hpp"
#include "tonvel_ui/views/instrument_lab/instrument_lab_space.hpp"
#include "tonvel_ui/views/library/library_space.hpp"
#include "tonvel_ui/views/qt_text.hpp"
#include "tonvel_ui/views/score/score_space.hpp"
#include "tonvel_ui/views/studio/mixer_view.hpp"
#include "tonvel_ui/views/studio/piano_roll_view.hpp"
#include "tonvel_ui/views/studio/studio_space.hpp"
#include "tonvel_ui/views/ui_services.hpp"
#include "tonvel_ui/views/wavelab/wave_lab_space.hpp"

namespace tonvel_ui::views {

namespace {

using core::Space;

QWidget* make_code(const WindowParts& parts) { return new CodeSpace(parts.model, parts.settings); }

QWidget* make_compiler(const WindowParts& parts) {
  // The page is one setting for every window; each workspace holds its own
  // view of it, which follows the store.
  auto* page = new models::SharedSetting(parts.settings, core::settings::kCompilerArtefact);
  UiServices& ui = parts.ui;
  // The save dialog reaches the compiler space as a callback over the window's UiServices, with a
  // fixed title and JSON filter. Only the suggested name varies.
  auto* space = new CompilerSpace(parts.model, *page, [&ui](QWidget* window, const QString& suggested) {
    return ui.save_path(window, QCoreApplication::translate("Workspaces", "Export JSON"), suggested,
                        QCoreApplication::translate("Workspaces", "JSON (*.json)"));
  });
  // Parenting the shared setting to the space ties its lifetime to this workspace, so each
  // workspace's view of the setting is deleted with it.
  page->setParent(space);
  return space;
}

QWidget* make_studio(const WindowParts& parts) {
  auto* space = new StudioSpace(parts.model, parts.settings);
  dock_piano_roll(*space, parts.model);
  dock_mixer(*space, parts.model);
  CommandRunner* commands = &parts.commands;
  // Detaching the mixer is run as a window command rather than handled by the studio itself.
  QObject::connect(space, &StudioSpace::detachMixerRequested, space,
                   [commands] { commands->run(core::Command::detachMixer); });
  // Fit refits the studio of every window: the press is a notice on the
  // application's hub, which every studio on screen follows.
  models::NotificationHub* hub = &parts.hub;
  models::DocumentModel* model = &parts.model;
  // The press only posts the notice, with the model as its source. This studio refits through the
  // hub connection below, like every other studio.
  QObject::connect(space, &StudioSpace::fitRequested, space, [hub, model] { hub->post(qt_text(kStudioFitNotice), model); });
  // The space is the connection's context, so the connection ends when this studio is destroyed.
  QObject::connect(hub, &models::NotificationHub::posted, space, [space](const QString& name) {
    if (name == qt_text(kStudioFitNotice)) space->refit();
  });
  return space;
}

QWidget* make_score(const WindowParts& parts) {
  UiServices& ui = parts.ui;
  return new ScoreSpace(parts.model, parts.settings,
                        [&ui](QWidget* window, const QString& title, const QString& proposed, const QString& filter) {
                          return ui.save_path(window, title, proposed, filter);
                        });
}

// The reduce-motion preference is read once, when the space is made.
QWidget* make_wave_lab(const WindowParts& parts) { return new WaveLabSpace(parts, parts.ui.reduce_motion()); }

QWidget* make_documentation(const WindowParts& parts) {
  return new DocumentationSpace({parts.documentation, parts.ui, core::BundledExamples::copies_directory()});
}

QWidget* make_assistant(const WindowParts& parts) { return new AssistantSpace(parts); }

QWidget* make_library(const WindowParts& parts) {
  UiServices& ui = parts.ui;
  // The library space receives a new LibraryModel over the window's project and sources. The
  // bundled catalogue is supplied through a callback, and clipboard writes go through UiServices.
  return new LibrarySpace(new models::LibraryModel({
      parts.model.project(),
      parts.model.sources(),
      parts.services,
      [] { return core::LibraryCatalogue::bundled(); },
      [&ui](const QString& text) { ui.set_clipboard_text(text); },
      core::BundledExamples::copies_directory(),
      QKeySequence(QKeySequence::Undo).toString(QKeySequence::NativeText),
  }));
}

// Each workspace's view adds its factory here, in its own row.
constexpr std::array<WorkspaceRow, 9> kWorkspaces{{
    {Space::code, make_code},
    {Space::compiler, make_compiler},
    {Space::studio, make_studio},
    {Space::waveLab, make_wave_lab},
    {Space::instrumentLab, make_instrument_lab},
    {Space::score, make_score},
    {Space::documentation, make_documentation},
    {Space::library, make_library},
    {Space::assistant, make_assistant},
}};

// Evaluated at compile time: row i must name the same space as kSpaces[i], and the two tables must
// have equal sizes. For example, swapping the code and compiler rows fails at i = 0.
constexpr bool workspaces_in_order() {
  for (std::size_t i = 0; i < kWorkspaces.size(); ++i) {
    if (kWorkspaces[i].space != core::kSpaces[i].space) return false;
  }
  return kWorkspaces.size() == core::kSpaces.size();
}
static_assert(workspaces_in_order(), "one workspace row per space, in the spaces' order");

// Placeholder for a space without a factory: an empty state showing the space's translated title
// and symbol.
QWidget* not_built_yet(Space space) {
  const core::SpaceRow& row = core::row(space);
  return new tonvel_design::widgets::EmptyState(
      QCoreApplication::translate("Workspaces", row.title.data(), nullptr),
      QCoreApplication::translate("Workspaces", "This workspace is not available yet."),
      qt_text(row.symbol));
}

}  // namespace

// A view over the whole constant table, in space order.
std::span<const WorkspaceRow> workspace_table() { return kWorkspaces; }

QWidget* make_workspace(Space space, const WindowParts& parts) {
  // The enum value is used directly as the index, so it must be less than the table's nine rows.
  const WorkspaceRow& row = kWorkspaces[static_cast<std::size_t>(space)];
  QWidget* view = row.make ? row.make(parts) : not_built_yet(space);
  const std::string_view raw = core::row(space).raw;
  // Only an unnamed view is named "workspace-" followed by the space's raw text, so a name set by
  // a factory is kept.
  if (view->objectName().isEmpty()) {
    view->setObjectName(QStringLiteral("workspace-") + qt_text(raw));
  }
  return view;
}

}  // namespace tonvel_ui::views
