#include "tonvel_ui/views/root_view.hpp"

#include <QPainter>
#include <QVBoxLayout>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/core/space.hpp"
#include "tonvel_ui/core/strip_geometry.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/models/notification_hub.hpp"
#include "tonvel_ui/models/palette_target.hpp"
#include "tonvel_ui/models/render_sheet_model.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/views/command_runner.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/master_strip.hpp"
#include "tonvel_ui/views/palette_view.hpp"
#include "tonvel_ui/views/qt_text.hpp"
#include "tonvel_ui/views/render_sheet.hpp"
#include "tonvel_ui/views/status_bar.hpp"
#include "tonvel_ui/views/ui_services.hpp"
#include "tonvel_ui/views/window_toolbar.hpp"
#include "tonvel_ui/views/workspaces.hpp"

namespace tonvel_ui::views {

namespace {

bool names_palette_mode(const QString& mode) {
  return mode == QLatin1String("commands") || mode == QLatin1String("open") || mode == QLatin1String("search");
}

// Where the focus goes in a view: the view when it takes the focus itself
// (or through its proxy), else the first of its controls Tab stops at, in
// the window's focus order; a view without any keeps it. Neither the
// workspace's area nor a control Tab passes by holds the focus, so that
// Tab comes back to where it started.
QWidget* first_focus_in(QWidget& view) {
  if (view.focusProxy() != nullptr || (view.focusPolicy() & Qt::TabFocus)) return &view;
  for (QWidget* w = view.nextInFocusChain(); w != nullptr && w != &view; w = w->nextInFocusChain()) {
    if (view.isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->focusProxy() == nullptr && w->isEnabled() &&
        w->isVisibleTo(&view))
      return w;
  }
  return &view;
}

}  // namespace

RootView::RootView(const WindowParts& parts, std::vector<std::string> open_warnings, QWidget* parent)
    : QWidget(parent), parts_(parts), open_warnings_(std::move(open_warnings)) {
  setObjectName(QStringLiteral("root-view"));
  models::DocumentModel& model = parts_.model;

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  toolbar_ = new WindowToolbar(model, parts_.commands, this);
  column->addWidget(toolbar_);
  column->addWidget(new Hairline(this));
  host_ = new QWidget(this);
  host_->setObjectName(QStringLiteral("workspace-host"));
  auto* host_layout = new QVBoxLayout(host_);
  host_layout->setContentsMargins(0, 0, 0, 0);
  column->addWidget(host_, 1);
  strip_divider_ = new Hairline(this);
  column->addWidget(strip_divider_);
  strip_ = new MasterStrip(model, this);
  column->addWidget(strip_);
  column->addWidget(new Hairline(this));
  status_ = new StatusBar(model.transport(), model.compile_cycle(), model.audio(), this);
  column->addWidget(status_);

  connect(&model, &models::DocumentModel::spaceChanged, this, [this] {
    show_workspace();
    sync_strip();
  });
  connect(&parts_.settings, &models::SettingsStore::valueChanged, this, [this](const QString& key) {
    if (models::is_setting(key, core::settings::kShowMasterWaveform)) sync_strip();
  });
  connect(&parts_.hub, &models::NotificationHub::posted, this, &RootView::request);

  palette_target_ = std::make_unique<models::DocumentPaletteTarget>(model);
  palette_host_ = new PaletteHost(this, [this](core::PaletteMode mode, QWidget* parent) {
    return make_palette(mode, parent);
  });
  connect(this, &RootView::paletteModeChanged, this, &RootView::sync_palette);
  render_port_ = std::make_unique<models::DocumentRenderPort>(model);
  connect(this, &RootView::renderSheetOpenChanged, this, &RootView::sync_render_sheet);

  show_workspace();
  sync_strip();
}

RootView::~RootView() {
  // The sheets read the render port and the palette's target this view
  // holds: every child goes before them.
  qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

RenderSheet* RootView::render_sheet() const { return render_view_; }

void RootView::set_render_sheet_open(bool open) {
  if (render_sheet_ == open) return;
  render_sheet_ = open;
  emit renderSheetOpenChanged();
}

void RootView::set_palette_mode(std::optional<QString> mode) {
  if (palette_ == mode) return;
  palette_ = std::move(mode);
  emit paletteModeChanged();
}

void RootView::request(const QString& name, models::DocumentModel* model, const QVariantMap& info) {
  if (model != &parts_.model) return;
  if (name == QLatin1String(models::kShowRender)) {
    set_render_sheet_open(true);
  } else if (name == QLatin1String(models::kShowPalette)) {
    const auto mode = info.find(QStringLiteral("mode"));
    if (mode == info.end() || mode->typeId() != QMetaType::QString) return;
    const QString text = mode->toString();
    set_palette_mode(names_palette_mode(text) ? std::optional<QString>(text) : std::nullopt);
  }
}

void RootView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shown_once_) return;
  shown_once_ = true;
  // After the window is on screen, so that the alert has a window to sit on.
  QMetaObject::invokeMethod(this, &RootView::first_show, Qt::QueuedConnection);
}

void RootView::first_show() {
  if (!open_warnings_.empty()) {
    QStringList lines;
    for (const std::string& w : open_warnings_) lines << QString::fromStdString(w);
    parts_.ui.alert(window(), UiServices::AlertStyle::warning, tr("This project opened with warnings"),
                    lines.join(QLatin1Char('\n')));
  }
  parts_.model.compile_cycle().compile(false);
}

void RootView::show_workspace() {
  if (workspace_) {
    // Later: a signal from inside the old view may have started the switch.
    workspace_->hide();
    workspace_->deleteLater();
    host_->layout()->removeWidget(workspace_);
  }
  QWidget* view = make_workspace(parts_.model.space(), parts_);
  view->setParent(host_);
  host_->layout()->addWidget(view);
  view->show();
  workspace_ = view;
  // The focus goes into the new workspace, so that its keys work at once
  // (Space plays in the studio); left alone it would fall from the old
  // view to the next button of the toolbar.
  first_focus_in(*view)->setFocus(Qt::OtherFocusReason);
}

void RootView::sync_strip() {
  const bool wanted = parts_.settings.read(core::settings::kShowMasterWaveform);
  const core::Space space = parts_.model.space();
  const bool shown = wanted && (space == core::Space::code || space == core::Space::compiler);
  strip_divider_->setVisible(shown);
  strip_->setVisible(shown);
}

PaletteView* RootView::make_palette(core::PaletteMode mode, QWidget* parent) {
  models::DocumentPaletteTarget& target = *palette_target_;
  models::DocumentModel& model = parts_.model;
  CommandRunner& commands = parts_.commands;
  PaletteView::Entries entries;
  // The open mode's symbols arrive later, all together.
  auto symbols = std::make_shared<std::vector<core::PaletteSymbol>>();
  switch (mode) {
    case core::PaletteMode::commands:
      // The entries are the command table's, run as the menus run them.
      entries = [&commands](std::string_view) {
        return core::command_items(commands.command_context(), [&commands](const core::CommandRow& row) {
          commands.run(row);
        });
      };
      break;
    case core::PaletteMode::open:
      entries = [&target, &model, symbols](std::string_view) {
        return core::open_items(target, model.project().source_paths(), *symbols, model.project().shown_source_names());
      };
      break;
    case core::PaletteMode::search:
      entries = [&target, &model](std::string_view query) {
        return core::search_items(target, models::palette_sources(model), query, model.project().shown_source_names());
      };
      break;
  }
  auto* view = new PaletteView(mode, std::move(entries), parent);
  const QString raw = qt_text(core::raw_value(mode));
  // A palette replaced by one of another mode leaves the new mode set.
  connect(view, &QDialog::finished, this, [this, raw] {
    if (palette_ == raw) set_palette_mode(std::nullopt);
  });
  if (mode == core::PaletteMode::open) {
    models::load_palette_symbols(model, [view = QPointer<PaletteView>(view), symbols](auto loaded) {
      if (!view) return;
      *symbols = std::move(loaded);
      view->refresh();
    });
  }
  return view;
}

void RootView::sync_palette() {
  if (palette_) {
    if (const auto mode = core::palette_mode(palette_->toStdString())) palette_host_->request(*mode);
  } else if (PaletteView* view = palette_host_->current(); view && view->isVisible()) {
    view->reject();
  }
}

void RootView::sync_render_sheet() {
  if (!render_sheet_) {
    if (render_view_ && render_view_->isVisible()) render_view_->close();
    return;
  }
  if (render_view_ && render_view_->isVisible()) return;
  // Each sheet has its own state; it goes with the sheet, after it.
  auto* sheet_model =
      new models::RenderSheetModel(parts_.settings, *render_port_, parts_.model.compile_cycle().title());
  connect(&parts_.model.compile_cycle(), &models::CompileCycle::runStateChanged, sheet_model,
          &models::RenderSheetModel::port_changed);
  RenderSheetServices services{
      [this](const QString& name, const QString& filter) {
        return parts_.ui.save_path(window(), tr("Render"), name, filter);
      },
      [this](const std::filesystem::path& folder) { parts_.ui.show_in_folder(folder); },
  };
  auto* sheet = new RenderSheet(*sheet_model, std::move(services), this);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  connect(sheet, &QObject::destroyed, sheet_model, [sheet_model] { delete sheet_model; });
  connect(sheet, &QDialog::finished, this, [this, sheet] {
    if (render_view_ == sheet) set_render_sheet_open(false);
  });
  render_view_ = sheet;
  sheet->open();
}

void RootView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), tw::token_color(td::ColorToken::canvas, *this));
}

}  // namespace tonvel_ui::views
