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
#include "tonvel_ui/models/tonvel_document.hpp"
#include "tonvel_ui/models/undo_manager.hpp"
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

namespace td = tonvel_design::core;
namespace tw = tonvel_design::widgets;

bool names_palette_mode(const QString& mode) {
  return mode == QLatin1String("commands") || mode == QLatin1String("open") || mode == QLatin1String("search");
}

models::DocumentModel::Services model_services(const ShellServices& s) {
  models::DocumentModel::Services out{s.audio, s.scheduler, s.executor};
  if (s.compiler) out.compiler = s.compiler();
  return out;
}

}  // namespace

RootView::RootView(models::TonvelDocument& document, std::optional<std::filesystem::path> file_url,
                   const ShellServices& services, QWidget* parent)
    : QWidget(parent),
      document_(document),
      undo_(new models::UndoManager(this)),
      model_(std::make_unique<models::DocumentModel>(document, model_services(services))),
      parts_{*model_, services.settings, services.hub, services.ui} {
  setObjectName(QStringLiteral("root-view"));
  // Before the first workspace is made: the code editor records its typing
  // in the window's one undo history.
  model_->set_undo_manager(undo_);
  model_->project().set_file_url(std::move(file_url));
  // Read once per window, never written.
  if (const auto space = core::space_from_raw(services.settings.read(core::settings::kSpace).toStdString())) {
    model_->set_space(*space);
  }

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  toolbar_ = new WindowToolbar(*model_, this);
  column->addWidget(toolbar_);
  column->addWidget(new Hairline(this));
  host_ = new QWidget(this);
  host_->setObjectName(QStringLiteral("workspace-host"));
  auto* host_layout = new QVBoxLayout(host_);
  host_layout->setContentsMargins(0, 0, 0, 0);
  column->addWidget(host_, 1);
  strip_divider_ = new Hairline(this);
  column->addWidget(strip_divider_);
  strip_ = new MasterStrip(*model_, this);
  column->addWidget(strip_);
  column->addWidget(new Hairline(this));
  status_ = new StatusBar(*model_, this);
  column->addWidget(status_);

  connect(toolbar_, &WindowToolbar::renderRequested, this, [this] { set_render_sheet_open(true); });
  connect(model_.get(), &models::DocumentModel::spaceChanged, this, [this] {
    show_workspace();
    sync_strip();
  });
  connect(&services.settings, &models::SettingsStore::valueChanged, this, [this](const QString& key) {
    if (models::is_setting(key, core::settings::kShowMasterWaveform)) sync_strip();
  });
  connect(&services.hub, &models::NotificationHub::posted, this, &RootView::request);

  palette_target_ =
      std::make_unique<models::DocumentPaletteTarget>(*model_, [this] { set_render_sheet_open(true); });
  palette_host_ = new PaletteHost(this, [this](core::PaletteMode mode, QWidget* parent) {
    return make_palette(mode, parent);
  });
  connect(this, &RootView::paletteModeChanged, this, &RootView::sync_palette);
  render_port_ = std::make_unique<models::DocumentRenderPort>(*model_);
  connect(this, &RootView::renderSheetOpenChanged, this, &RootView::sync_render_sheet);

  show_workspace();
  sync_strip();
}

RootView::~RootView() {
  // Every view reads the model: they go before it does.
  qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

void RootView::set_file_url(std::optional<std::filesystem::path> url) { model_->project().set_file_url(std::move(url)); }

void RootView::window_closed() { model_->close(); }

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
  if (model != model_.get()) return;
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
  model_->set_undo_manager(undo_);
  const auto& warnings = document_.open_warnings();
  if (!warnings.empty()) {
    QStringList lines;
    for (const std::string& w : warnings) lines << QString::fromStdString(w);
    parts_.ui.alert(window(), UiServices::AlertStyle::warning, tr("This project opened with warnings"),
                    lines.join(QLatin1Char('\n')));
  }
  model_->compile_cycle().compile(false);
}

void RootView::show_workspace() {
  if (workspace_) {
    // Later: a signal from inside the old view may have started the switch.
    workspace_->hide();
    workspace_->deleteLater();
    host_->layout()->removeWidget(workspace_);
  }
  QWidget* view = make_workspace(model_->space(), parts_);
  view->setParent(host_);
  host_->layout()->addWidget(view);
  view->show();
  workspace_ = view;
}

void RootView::sync_strip() {
  const bool wanted = parts_.settings.read(core::settings::kShowMasterWaveform);
  const core::Space space = model_->space();
  const bool shown = wanted && (space == core::Space::code || space == core::Space::compiler);
  strip_divider_->setVisible(shown);
  strip_->setVisible(shown);
}

PaletteView* RootView::make_palette(core::PaletteMode mode, QWidget* parent) {
  models::DocumentPaletteTarget& target = *palette_target_;
  models::DocumentModel& model = *model_;
  PaletteView::Entries entries;
  // The open mode's symbols arrive later, all together.
  auto symbols = std::make_shared<std::vector<core::PaletteSymbol>>();
  switch (mode) {
    case core::PaletteMode::commands:
      entries = [&target](std::string_view) { return core::command_items(target, models::palette_workspaces()); };
      break;
    case core::PaletteMode::open:
      entries = [&target, &model, symbols](std::string_view) {
        return core::open_items(target, model.project().source_paths(), *symbols);
      };
      break;
    case core::PaletteMode::search:
      entries = [&target, &model](std::string_view query) {
        return core::search_items(target, models::palette_sources(model), query);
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
  auto* sheet_model = new models::RenderSheetModel(parts_.settings, *render_port_, model_->compile_cycle().title());
  connect(&model_->compile_cycle(), &models::CompileCycle::runStateChanged, sheet_model,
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
  p.fillRect(rect(), tw::to_qcolor(td::color(td::ColorToken::canvas, tw::appearance_of(*this))));
}

}  // namespace tonvel_ui::views
