/*
 * Hosts the filter lab. A toolbar picks the effect, preset, impulse level, FFT size, log axis and
 * a kept "before" reference. A left column holds one editable row per parameter of the current
 * effect. On the right, a stack shows either magnitude, phase, group delay and impulse plots with
 * a conditions line, or an empty state. The model owns all settings and results. The view writes
 * user changes into it and redraws on its signals, rebuilding the parameter column only when the
 * effect kind changes. Plot painters read the model at paint time.
 */
#include "tonvel_ui/views/wavelab/filter_lab_view.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>
#include <numbers>
#include <optional>
#include <span>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/core/wavelab/response_plot.hpp"
#include "tonvel_ui/models/wavelab/filter_lab_model.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/lab_toolbar.hpp"
#include "tonvel_ui/views/param_rows.hpp"
#include "tonvel_ui/views/plot_canvas.hpp"
#include "tonvel_ui/views/qt_text.hpp"
#include "tonvel_ui/views/wavelab/lab_display.hpp"

namespace tonvel_ui::views {

namespace {

// The three frequency plots, top to bottom.
enum class FilterCurve { magnitude, phase, delay };

struct FilterCurveRow {
  FilterCurve curve;
  const char* title;
  const char* unit;
};

// Order matters: build adds canvases in this order and show_result indexes plots_ by it.
constexpr std::array<FilterCurveRow, 3> kFilterCurves{{
    {FilterCurve::magnitude, "Magnitude (dB)", "dB"},
    {FilterCurve::phase, "Phase (rad, latency removed)", "rad"},
    {FilterCurve::delay, "Group delay (ms)", "ms"},
}};

// Picks the response vector for a curve; delay leaves the switch so that every path returns a
// value.
const std::vector<float>& filter_curve_of(const tonvel_bridge::EffectResponse& r, FilterCurve c) {
  switch (c) {
    case FilterCurve::magnitude:
      return r.magnitude_db;
    case FilterCurve::phase:
      return r.phase;
    case FilterCurve::delay:
      break;
  }
  return r.group_delay_ms;
}

// Each curve has its own range rule: magnitude gets its own rule, phase is symmetric about zero
// with a bound of π, and delay uses a positive range.
core::FilterPlotRange filter_curve_range(const std::vector<float>& v, FilterCurve c) {
  switch (c) {
    case FilterCurve::magnitude:
      return core::filter_magnitude_range(v);
    case FilterCurve::phase:
      return core::filter_symmetric_range(v, std::numbers::pi);
    case FilterCurve::delay:
      break;
  }
  return core::filter_positive_range(v);
}

// Parameters in list units have no row in this column.
bool filter_lab_listed_unit(const core::LabParam& p) { return p.unit != "hertz_list" && p.unit != "scalar_list"; }

}  // namespace

// Builds the model from the given services and hands it to the main constructor.
FilterLabView::FilterLabView(models::SettingsStore& settings, models::Scheduler& scheduler,
                             models::Executor& executor, const core::LabRegistry& registry, QWidget* parent)
    : FilterLabView(std::make_unique<models::FilterLabModel>(models::FilterLabModel::Services{settings, scheduler,
                                                                                              executor}),
                    registry, parent) {}

FilterLabView::FilterLabView(std::unique_ptr<models::FilterLabModel> model, const core::LabRegistry& registry,
                             QWidget* parent)
    : QWidget(parent), model_(std::move(model)), registry_(registry) {
  build();
  connect(model_.get(), &models::FilterLabModel::settingsChanged, this, [this] {
    // The column is rebuilt only when the effect kind differs from the one it was built for; other
    // settings changes just update the existing rows.
    if (model_->settings().kind != column_kind_) rebuild_column();
    sync_rows();
    sync_toolbar();
    // The conditions line follows the current kind and level at once.
    show_result();
  });
  connect(model_.get(), &models::FilterLabModel::logAxisChanged, this, [this] {
    sync_toolbar();
    // The painters read log_axis while drawing, so a repaint is enough.
    for (PlotCanvas* p : plots_) p->update();
  });
  connect(model_.get(), &models::FilterLabModel::responseChanged, this, &FilterLabView::show_result);
  connect(model_.get(), &models::FilterLabModel::errorChanged, this, &FilterLabView::show_result);
  connect(model_.get(), &models::FilterLabModel::referenceChanged, this, [this] {
    sync_toolbar();
    show_result();
  });
  // Initial state: the column, toolbar and result are filled once before any signal arrives.
  rebuild_column();
  sync_toolbar();
  show_result();
}

FilterLabView::~FilterLabView() = default;

void FilterLabView::build() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* bar = new LabToolbar;
  effect_ = lab_picker(tr("Effect"), 170);
  // Each effect entry carries its kind string as data, which set_kind receives on activation.
  for (const core::LabEffect& e : registry_.effects) effect_->addItem(qt_text(e.title), qt_text(e.kind));
  bar->add(new LabOption(tr("Effect"), effect_));
  preset_ = new QToolButton;
  preset_->setText(tr("Preset"));
  preset_->setAccessibleName(tr("Preset"));
  preset_->setFixedWidth(80);
  preset_->setPopupMode(QToolButton::InstantPopup);
  preset_->setMenu(new QMenu(preset_));
  bar->add(preset_);
  defaults_ = new QPushButton(tr("Defaults"));
  bar->add(defaults_);
  level_ = lab_picker(tr("Impulse level"), 96);
  // Level entries show whole dBFS, cut toward zero, while the data keeps the exact double.
  for (const double db : core::kFilterLabLevels) level_->addItem(tr("%1 dBFS").arg(static_cast<int>(db)), db);
  bar->add(new LabOption(tr("Impulse"), level_));
  size_ = add_fft_size_picker(*bar, core::kFilterLabSizes, 84);
  log_ = add_log_frequency_check(*bar);
  reference_ = new QPushButton;
  reference_->setToolTip(
      tr("Keep the current response as a reference curve and compare it with what follows"));
  bar->add(reference_);
  column->addWidget(bar);

  auto* body = new QHBoxLayout;
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  QScrollArea* scroll = upright_scroll();
  scroll->setFixedWidth(kColumnWidth);
  auto* well = new TokenBand(td::ColorToken::well);
  rows_ = new QVBoxLayout(well);
  rows_->setContentsMargins(tw::to_margins(td::metrics::inset));
  rows_->setSpacing(6);
  scroll->setWidget(well);
  body->addWidget(scroll);

  result_ = new QStackedWidget;
  auto* plots = new QWidget;
  auto* stack = new QVBoxLayout(plots);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  // Each curve canvas is pushed onto plots_ in kFilterCurves order; the impulse canvas comes last.
  for (const FilterCurveRow& row : kFilterCurves) {
    auto* canvas = new PlotCanvas(tr(row.title));
    canvas->setMinimumHeight(static_cast<int>(core::kResponsePlotMinHeight));
    const QString title = tr(row.title);
    // The row and its translated title are copied into the painter; the response, reference and
    // axis mode are read from the model on each paint.
    canvas->set_painter([this, row, title](double w, double h, td::Appearance appearance) {
      const auto& response = model_->response();
      if (!response) return td::DisplayList{};
      const std::vector<float>& now = filter_curve_of(*response, row.curve);
      core::ResponsePlotInput in;
      in.title = title.toStdString();
      in.current = now;
      // A reference curve of the same kind is overlaid only while a reference is kept.
      if (model_->reference()) in.reference = std::span<const float>(filter_curve_of(*model_->reference(), row.curve));
      in.bin_hz = response->bin_hz;
      in.log = model_->log_axis();
      in.range = filter_curve_range(now, row.curve);
      in.unit = row.unit;
      // The title's width in the label font is measured here and passed along to the plot layout.
      const double title_width = QFontMetricsF(tw::to_qfont(td::fonts::label)).horizontalAdvance(title);
      return core::response_plot_display(in, w, h, title_width, appearance);
    });
    stack->addWidget(canvas, 1);
    plots_.push_back(canvas);
  }
  auto* impulse = new PlotCanvas(tr("Impulse response"));
  impulse->setMinimumHeight(static_cast<int>(core::kResponsePlotMinHeight));
  impulse->set_painter([this](double w, double h, td::Appearance appearance) {
    const auto& response = model_->response();
    if (!response) return td::DisplayList{};
    std::optional<std::span<const float>> before;
    // The impulse overlay also uses the kept reference when one exists.
    if (model_->reference()) before = model_->reference()->impulse;
    return core::impulse_plot_display(response->impulse, before, static_cast<double>(response->sample_rate), w, h,
                                      appearance);
  });
  stack->addWidget(impulse, 1);
  plots_.push_back(impulse);
  auto* band = new TokenBand(td::ColorToken::well);
  band->setMinimumHeight(30);
  auto* line = new QHBoxLayout(band);
  line->setContentsMargins(tw::to_margins(td::metrics::inset, 0));
  conditions_ = new TokenLabel(QString(), td::fonts::caption, td::ColorToken::textTertiary);
  conditions_->setWordWrap(true);
  line->addWidget(conditions_, 1);
  stack->addWidget(band);
  result_->addWidget(plots);
  empty_ = new tw::EmptyState(tr("No response"), tr("Measuring…"), QStringLiteral("waveform.path"));
  // The plots page is index 0 and the empty state index 1, which showing_plots and show_result
  // rely on.
  result_->addWidget(empty_);
  body->addWidget(result_, 1);
  column->addLayout(body, 1);

  connect(effect_, &QComboBox::activated, this,
          [this](int index) { model_->set_kind(effect_->itemData(index).toString().toStdString()); });
  connect(defaults_, &QPushButton::clicked, this, [this] { model_->use_defaults(); });
  connect(level_, &QComboBox::activated, this,
          [this](int index) { model_->set_amplitude_db(level_->itemData(index).toDouble()); });
  connect(size_, &QComboBox::activated, this,
          [this](int index) { model_->set_fft_size(size_->itemData(index).toLongLong()); });
  connect(log_, &QCheckBox::toggled, this, [this](bool on) { model_->set_log_axis(on); });
  connect(reference_, &QPushButton::clicked, this, [this] { model_->toggle_reference(); });
}

void FilterLabView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Starting is left to the model each time the view is shown, after the base show handling.
  model_->start();
}

// Null when the registry has no effect of the current kind.
const core::LabEffect* FilterLabView::effect() const { return registry_.effect(model_->settings().kind); }

void FilterLabView::rebuild_column() {
  // Records the kind the column is built for, which the settingsChanged handler compares against.
  column_kind_ = model_->settings().kind;
  // Every row widget is deleted, so the pointer lists and doc_ are cleared next to avoid keeping
  // deleted widgets.
  while (QLayoutItem* item = rows_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  sliders_.clear();
  choice_rows_.clear();
  doc_ = nullptr;
  QMenu* menu = preset_->menu();
  menu->clear();
  const core::LabEffect* e = effect();
  // The preset button is hidden for an unknown kind or an effect with no presets.
  preset_->setVisible(e != nullptr && !e->presets.empty());
  if (e == nullptr) {
    // A kind the registry lacks: nothing to edit; the engine says why.
    rows_->addStretch(1);
    return;
  }
  for (const core::LabPreset& preset : e->presets) {
    QAction* action = menu->addAction(qt_text(preset.name));
    action->setToolTip(qt_text(preset.doc));
    // Each preset is copied into its action's handler, so later registry lookups are not needed.
    connect(action, &QAction::triggered, this, [this, preset] { model_->apply_preset(preset); });
  }
  doc_ = new TokenLabel(qt_text(e->doc), td::fonts::caption, td::ColorToken::textSecondary);
  doc_->setWordWrap(true);
  rows_->addWidget(doc_);
  for (const core::LabParam& p : e->params) {
    if (!filter_lab_listed_unit(p)) continue;
    const std::string name = p.name;
    // A unit of "choice" gets a choice row; any other listed unit gets a slider with reset.
    if (p.unit == "choice") {
      // The parameter name is copied so the handler does not depend on the registry entry it came
      // from.
      auto* row = new ParamChoice(p, QString(), false, [this, name](const QString& value) {
        model_->set_choice(name, value.toStdString());
      });
      choice_rows_.push_back(row);
      rows_->addWidget(row);
    } else {
      auto* row = new ParamSlider(
          p, p.default_value, false, [this, name](double value) { model_->set_value(name, value); },
          [this, name] { model_->reset_value(name); });
      sliders_.push_back(row);
      rows_->addWidget(row);
    }
  }
  rows_->addStretch(1);
  // New rows start at their defaults; this applies the values already stored in the settings.
  sync_rows();
}

void FilterLabView::sync_rows() {
  const core::FilterLabSettings& s = model_->settings();
  for (ParamSlider* row : sliders_) {
    const auto it = s.values.find(row->param().name);
    // A missing value shows the parameter's default, and the second argument tells the row whether
    // the settings hold an entry.
    row->set_value(it != s.values.end() ? it->second : row->param().default_value, it != s.values.end());
  }
  for (ParamChoice* row : choice_rows_) {
    const auto it = s.choices.find(row->param().name);
    // A missing choice falls back to the default choice, or "" when there is none.
    const std::string value = it != s.choices.end() ? it->second : row->param().default_choice.value_or("");
    row->set_value(qt_text(value), it != s.choices.end());
  }
}

void FilterLabView::sync_toolbar() {
  const core::FilterLabSettings& s = model_->settings();
  mark_choice(effect_, qt_text(s.kind));
  mark_choice(level_, s.amplitude_db);
  mark_integer_choice(size_, s.fft_size);
  mark_check(log_, model_->log_axis());
  // The button text states what a click will do: clear a kept reference or keep the current one.
  reference_->setText(model_->reference() ? tr("Clear “before”") : tr("Keep as “before”"));
}

bool FilterLabView::showing_plots() const { return result_->currentIndex() == 0; }

void FilterLabView::show_result() {
  const auto& response = model_->response();
  if (!response) {
    // With no response, the model's error text is shown, or "Measuring…" while there is no error.
    empty_->set_texts(tr("No response"), model_->error() ? qt_text(*model_->error()) : tr("Measuring…"));
    result_->setCurrentIndex(1);
    return;
  }
  // The first three canvases match kFilterCurves by index, so each gets the accessible value of
  // its own curve.
  for (std::size_t i = 0; i < kFilterCurves.size(); ++i) {
    plots_[i]->set_value(qt_text(core::response_plot_value(filter_curve_of(*response, kFilterCurves[i].curve),
                                                           kFilterCurves[i].unit)));
  }
  // back() is the impulse canvas, added last in build.
  plots_.back()->set_value(qt_text(core::impulse_plot_value(response->impulse)));
  const core::FilterLabSettings& s = model_->settings();
  const core::FilterLabConditions c = core::filter_lab_conditions(s.kind, s.amplitude_db, *response);
  conditions_->set_full_text(qt_text(c.text));
  // The conditions line turns to the warning colour when the conditions flag a warning.
  conditions_->set_token(c.warning ? td::ColorToken::warning : td::ColorToken::textTertiary);
  for (PlotCanvas* p : plots_) p->update();
  result_->setCurrentIndex(0);
}

}  // namespace tonvel_ui::views
