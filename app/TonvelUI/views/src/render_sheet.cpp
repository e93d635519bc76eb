/*
 * A modal dialog that edits a RenderSheetModel's render settings and shows its progress, result
 * and failure. User edits flow one way into the model through activated, toggle and slider
 * handlers. The model's changed signal runs sync(), which rewrites every widget from the model
 * under signal blockers so the rewrite does not echo back. choose() asks for a save path and
 * starts the render. While a render runs, the settings are disabled, only Cancel Render shows, and
 * both Escape and window closing are refused until the model allows it.
 */
#include "tonvel_ui/views/render_sheet.hpp"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/accessible_choice.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/views/check_binding.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/qt_text.hpp"

namespace tonvel_ui::views {
namespace {

// The label is shown and the value is stored as item data. With signals blocked, clearing and
// refilling emit no index changes. A refilled nonempty box points at its first item until
// something is selected.
void fill(QComboBox* box, const std::vector<core::RenderChoice>& choices) {
  const QSignalBlocker quiet(box);
  box->clear();
  for (const auto& c : choices) box->addItem(qt_text(c.label), qt_text(c.value));
}

// findData gives -1 for a value not in the box, which leaves it with no selection.
void select_value(QComboBox* box, const QString& value) {
  const QSignalBlocker quiet(box);
  box->setCurrentIndex(box->findData(value));
}

QLabel* plain_label(const QString& text = {}) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  return label;
}

// Resolves the token for this widget's appearance. sync() calls it again for the result title
// because that colour changes with the result.
void colour(QWidget* w, td::ColorToken t) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::WindowText, tw::token_color(t, *w));
  w->setPalette(pal);
}

// Any format other than aiff or flac gets the WAV filter.
QString filter_for(const std::string& format) {
  if (format == "aiff") return QStringLiteral("AIFF audio (*.aiff)");
  if (format == "flac") return QStringLiteral("FLAC audio (*.flac)");
  return QStringLiteral("WAV audio (*.wav)");
}

// The slider works in half steps: position = target × 2.
constexpr double kSteps = 2.0;

}  // namespace

RenderSheet::RenderSheet(models::RenderSheetModel& model, RenderSheetServices services, QWidget* parent)
    : QDialog(parent), model_(model), services_(std::move(services)) {
  setObjectName(QStringLiteral("render-sheet"));
  setWindowModality(Qt::WindowModal);
  setWindowTitle(tr("Render to Audio File"));
  setFixedWidth(520);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(tw::to_margins(td::metrics::padSheet));
  column->setSpacing(14);
  auto* title = plain_label(tr("Render to Audio File"));
  title->setFont(tw::to_qfont(td::fonts::title));
  column->addWidget(title);

  // Every setting sits inside form_, so one setEnabled call in sync() locks them all during a
  // render.
  form_ = new QWidget;
  auto* rows = new QFormLayout(form_);
  rows->setContentsMargins(0, 0, 0, 0);
  format_ = new QComboBox;
  format_->setObjectName(QStringLiteral("render-format"));
  format_->setAccessibleName(tr("Format"));
  fill(format_, core::render_format_choices());
  rows->addRow(tr("Format"), format_);
  tw::present_as_choice(*format_);
  depth_ = new QComboBox;
  depth_->setObjectName(QStringLiteral("render-depth"));
  depth_->setAccessibleName(tr("Bit depth"));
  rows->addRow(tr("Bit depth"), depth_);
  tw::present_as_choice(*depth_);
  rate_ = new QComboBox;
  rate_->setObjectName(QStringLiteral("render-rate"));
  rate_->setAccessibleName(tr("Sample rate"));
  rows->addRow(tr("Sample rate"), rate_);
  tw::present_as_choice(*rate_);
  tail_ = new QCheckBox(tr("Include release and reverb tails"));
  tail_->setObjectName(QStringLiteral("render-tail"));
  rows->addRow(tail_);
  // Disabled in sync() for floating-point output.
  dither_ = new QCheckBox(tr("Dither when reducing to 16 or 24 bits (TPDF)"));
  dither_->setObjectName(QStringLiteral("render-dither"));
  rows->addRow(dither_);
  normalize_ = new QComboBox;
  normalize_->setObjectName(QStringLiteral("render-normalize"));
  normalize_->setAccessibleName(tr("Normalise"));
  fill(normalize_, core::render_normalize_choices());
  rows->addRow(tr("Normalise"), normalize_);
  tw::present_as_choice(*normalize_);
  // Shown only when the chosen normalise mode has a target slider.
  target_row_ = new QWidget;
  auto* target_line = new QHBoxLayout(target_row_);
  target_line->setContentsMargins(0, 0, 0, 0);
  target_label_ = plain_label();
  target_ = new QSlider(Qt::Horizontal);
  target_->setObjectName(QStringLiteral("render-target"));
  target_->setFixedWidth(160);
  target_readout_ = plain_label();
  target_readout_->setFixedWidth(84);
  target_readout_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  target_readout_->setFont(tw::to_qfont(td::fonts::value));
  target_line->addWidget(target_label_);
  target_line->addStretch();
  target_line->addWidget(target_);
  target_line->addWidget(target_readout_);
  rows->addRow(target_row_);
  stems_ = new QCheckBox(tr("Also write one file per track (stems)"));
  stems_->setObjectName(QStringLiteral("render-stems"));
  rows->addRow(stems_);
  column->addWidget(form_);

  progress_ = new QProgressBar;
  progress_->setObjectName(QStringLiteral("render-progress"));
  progress_->setAccessibleName(tr("Rendering…"));
  // Model progress is a fraction scaled to 0–1000. For example, 0.4375 becomes lround(437.5) =
  // 438.
  progress_->setRange(0, 1000);
  progress_->setFormat(tr("Rendering…"));
  column->addWidget(progress_);

  result_ = new QWidget;
  result_->setObjectName(QStringLiteral("render-result"));
  auto* result_column = new QVBoxLayout(result_);
  result_column->setContentsMargins(0, 0, 0, 0);
  result_column->setSpacing(tw::to_px(td::metrics::gapSmall));
  result_title_ = plain_label();
  result_line_ = plain_label();
  result_line_->setFont(tw::to_qfont(td::fonts::value));
  // Selectable, so the result text can be copied.
  result_line_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  colour(result_line_, td::ColorToken::textSecondary);
  show_ = new QPushButton(tr("Show in the File Manager"));
  show_->setObjectName(QStringLiteral("render-show"));
  result_column->addWidget(result_title_);
  result_column->addWidget(result_line_);
  result_column->addWidget(show_, 0, Qt::AlignLeft);
  column->addWidget(result_);

  failure_ = plain_label();
  failure_->setObjectName(QStringLiteral("render-failure"));
  failure_->setWordWrap(true);
  failure_->setFont(tw::to_qfont(td::fonts::body));
  colour(failure_, td::ColorToken::danger);
  column->addWidget(failure_);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  close_ = new QPushButton(tr("Close"));
  render_ = new QPushButton(tr("Render…"));
  render_->setObjectName(QStringLiteral("render-start"));
  // Return starts a render.
  render_->setDefault(true);
  // sync() never shows this together with Close and Render.
  cancel_ = new QPushButton(tr("Cancel Render"));
  cancel_->setObjectName(QStringLiteral("render-cancel"));
  buttons->addWidget(close_);
  buttons->addWidget(render_);
  buttons->addWidget(cancel_);
  column->addLayout(buttons);

  // User changes only: `activated`, never the index changes of a refill.
  connect(format_, &QComboBox::activated, this,
          [this](int i) { model_.choose_format(format_->itemData(i).toString().toStdString()); });
  connect(depth_, &QComboBox::activated, this,
          [this](int i) { model_.choose_depth(depth_->itemData(i).toString().toStdString()); });
  // Item data is text here, so toLongLong parses it, for example "48000" becomes 48000.
  connect(rate_, &QComboBox::activated, this, [this](int i) { model_.choose_rate(rate_->itemData(i).toLongLong()); });
  connect(normalize_, &QComboBox::activated, this,
          [this](int i) { model_.choose_normalize(normalize_->itemData(i).toString().toStdString()); });
  bind_check(
      *tail_, [this] { return model_.settings().tail; }, [this](bool on) { model_.set_tail(on); });
  bind_check(
      *dither_, [this] { return model_.settings().dither; }, [this](bool on) { model_.set_dither(on); });
  bind_check(
      *stems_, [this] { return model_.settings().stems; }, [this](bool on) { model_.set_stems(on); });
  // Each slider step is half a unit, so position 37 sets a target of 18.5. The setValue in sync()
  // is blocked and does not arrive here.
  connect(target_, &QSlider::valueChanged, this, [this](int v) { model_.set_target(v / kSteps); });
  connect(close_, &QPushButton::clicked, this, &RenderSheet::reject);
  connect(render_, &QPushButton::clicked, this, &RenderSheet::choose);
  connect(cancel_, &QPushButton::clicked, this, [this] { model_.cancel(); });
  connect(show_, &QPushButton::clicked, this, [this] {
    // Does nothing when there is no result folder or no folder service.
    if (auto folder = model_.result_folder(); folder && services_.show_folder) services_.show_folder(*folder);
  });
  connect(&model_, &models::RenderSheetModel::changed, this, &RenderSheet::sync);
  // Loads the initial state into the widgets, which were built empty or with default values.
  sync();
}

void RenderSheet::choose() {
  // Ignored during a render or without a save service. A cancelled panel returns nullopt, and
  // nothing starts.
  if (model_.is_rendering() || !services_.save_path) return;
  const auto& format = model_.settings().format;
  auto path = services_.save_path(QString::fromStdString(model_.suggested_file_name()), filter_for(format));
  if (!path) return;
  // The chosen name always ends in the format's extension.
  if (path->extension() != "." + format) *path += "." + format;
  model_.start(*path);
}

void RenderSheet::sync() {
  const core::RenderSettings& s = model_.settings();
  const bool rendering = model_.is_rendering();
  select_value(format_, QString::fromStdString(s.format));
  // Depth choices depend on the format, so they are refilled on every sync. With no matching depth
  // the box shows nothing (-1).
  fill(depth_, core::render_depth_choices(s.format));
  {
    const QSignalBlocker quiet(depth_);
    const auto index = core::render_depth_index(s);
    depth_->setCurrentIndex(index ? static_cast<int>(*index) : -1);
  }
  // Rate choices depend on the project's rate.
  fill(rate_, core::render_rate_choices(model_.project_rate()));
  select_value(rate_, QString::number(s.rate));
  tail_->setChecked(s.tail);
  dither_->setChecked(s.dither);
  // Dither applies only to integer depths.
  dither_->setEnabled(!s.floating_point);
  select_value(normalize_, QString::fromStdString(s.normalize));
  const auto slider = core::render_target_slider(s.normalize);
  target_row_->setVisible(slider.has_value());
  if (slider) {
    const QSignalBlocker quiet(target_);
    target_label_->setText(qt_text(slider->label));
    // The range is doubled and rounded to half steps, for example -24…0 becomes -48…0.
    target_->setRange(static_cast<int>(std::lround(slider->minimum * kSteps)),
                      static_cast<int>(std::lround(slider->maximum * kSteps)));
    // Blocked so that placing the slider does not call set_target and start another sync.
    target_->setValue(static_cast<int>(std::lround(model_.target() * kSteps)));
    target_readout_->setText(QString::fromStdString(core::render_target_readout(s.normalize, model_.target())));
  }
  stems_->setChecked(s.stems);
  form_->setEnabled(!rendering);

  progress_->setVisible(rendering);
  // Set even while hidden, so the bar is current when it reappears.
  progress_->setValue(static_cast<int>(std::lround(model_.progress() * 1000)));

  const auto& result = model_.result();
  result_->setVisible(result.has_value());
  if (result) {
    result_title_->setText(QString::fromStdString(core::render_result_title(*result)));
    // A cancelled render is titled in the warning colour, and a finished one in the ok colour.
    colour(result_title_, result->cancelled ? td::ColorToken::warning : td::ColorToken::ok);
    const auto line = core::render_result_line(*result);
    // The line and the Show button appear only when the result has a line to show.
    result_line_->setVisible(line.has_value());
    show_->setVisible(line.has_value());
    if (line) result_line_->setText(QString::fromStdString(*line));
  }
  failure_->setVisible(model_.failure().has_value());
  if (model_.failure()) failure_->setText(QString::fromStdString(*model_.failure()));

  // Close and Render hide during a render, and Cancel Render shows only then.
  close_->setVisible(!rendering);
  render_->setVisible(!rendering);
  cancel_->setVisible(rendering);
}

// Covers both Escape and the Close button.
void RenderSheet::reject() {
  if (!model_.can_close()) return;  // Escape and Close wait for the render
  QDialog::reject();
}

void RenderSheet::closeEvent(QCloseEvent* event) {
  // The window's own close control goes through closeEvent, not reject, so the model is asked
  // again here.
  if (!model_.can_close()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

}  // namespace tonvel_ui::views
