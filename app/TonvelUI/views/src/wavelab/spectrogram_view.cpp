/*
 * Shows a spectrogram that either follows the live signal or holds an analysis of the whole
 * rendered audio. Controls write the STFT settings to the store; size, hop and window changes make
 * the view reconsider its mode and refresh, while log axis, floor and colour map changes only
 * repaint. auto_whole_file() picks the mode whenever the source, file, playback or preview
 * changes. refresh() feeds the engine only in live mode, then updates the empty state, status row
 * and hover read-out. PNG and CSV exports write the engine's stored history and report their
 * outcome in the status row.
 */
#include "tonvel_ui/views/wavelab/spectrogram_view.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "tonvel_base/atomic_file.hpp"
#include "tonvel_bridge/analysis.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/core/settings_table.hpp"
#include "tonvel_ui/core/wavelab/sampled_audio.hpp"
#include "tonvel_ui/core/wavelab/spectrum_tick.hpp"
#include "tonvel_ui/models/preview_export.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/models/transport.hpp"
#include "tonvel_ui/models/wavelab/lab_refresh.hpp"
#include "tonvel_ui/models/wavelab/lab_signal.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/lab_toolbar.hpp"
#include "tonvel_ui/views/plot_canvas.hpp"
#include "tonvel_ui/views/qt_text.hpp"
#include "tonvel_ui/views/ui_services.hpp"
#include "tonvel_ui/views/wavelab/lab_display.hpp"
#include "tonvel_ui/views/wavelab/spectrogram_export.hpp"

namespace tonvel_ui::views {

namespace {

namespace ts = core::settings;

// The strip under the plot: 24 points on the well colour.
class SpectrogramStatusRow final : public TokenBand {
 public:
  static constexpr int kHeight = 24;
  static constexpr int kPadding = 12;
  static constexpr int kSpacing = 16;

  SpectrogramStatusRow() : TokenBand(td::ColorToken::well) { setFixedHeight(kHeight); }
};

// These keys change frame size, hop or window, so the view reconsiders whole-file mode, which
// re-analyses rendered audio with the new values, then refreshes.
bool resets_history(const QString& key) {
  return models::is_any_setting(key, ts::kStftSize, ts::kStftOverlap, ts::kStftWindow);
}

// These keys only change how stored columns are drawn, so a repaint and a new hover text are
// enough.
bool repaints_only(const QString& key) {
  return models::is_any_setting(key, ts::kStftLog, ts::kStftFloor, ts::kStftMap);
}

// The system's text of a failed write, as the status line shows it.
QString write_failure_text(const tonvel_base::AtomicWriteError& error) {
  // An empty reason falls back to a fixed, translated message.
  if (!error.reason.empty()) return QString::fromStdString(error.reason);
  return QCoreApplication::translate("SpectrogramView", "The path names no file.");
}

}  // namespace

SpectrogramView::SpectrogramView(models::LabSignal& signal, models::LabRefresh& refresh,
                                 models::SettingsStore& settings, UiServices& ui, const models::Transport& transport,
                                 const models::PreviewExport& preview, QWidget* parent)
    : QWidget(parent), signal_(signal), store_(settings), controls_(settings), ui_(ui), transport_(transport) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* bar = new LabToolbar;
  // Each choice or check both wires the control to its setting and records how to mark it;
  // mark_all() later shows the stored values.
  size_ = controls_.choice(add_fft_size_picker(*bar, core::kSpectrogramSizes, 78), ts::kStftSize);
  hop_ = controls_.choice(lab_picker(tr("Hop"), 62), ts::kStftOverlap);
  // Hop items show as 1/n, e.g. 1/4, with n itself as item data, which is what the store receives
  // when one is chosen.
  for (const std::int64_t n : core::kSpectrogramOverlaps)
    hop_->addItem(QStringLiteral("1/%1").arg(n), QVariant::fromValue<qlonglong>(n));
  bar->add(new LabOption(tr("Hop"), hop_));
  window_ = controls_.choice(add_fft_window_picker(*bar, 130), ts::kStftWindow);
  log_ = controls_.check(add_log_frequency_check(*bar), ts::kStftLog);
  floor_ = controls_.choice(add_floor_picker(*bar, core::kSpectrogramFloors), ts::kStftFloor);
  map_ = controls_.choice(add_color_map_picker(*bar, 190), ts::kStftMap);
  whole_ = new QPushButton(tr("Analyse whole file"));
  bar->add(whole_);
  clear_ = new QPushButton(tr("Clear"));
  bar->add(clear_);
  png_ = new QPushButton(QStringLiteral("PNG\u2026"));
  bar->add(png_);
  csv_ = new QPushButton(QStringLiteral("CSV\u2026"));
  bar->add(csv_);
  column->addWidget(bar);

  canvas_ = new PlotCanvas(tr("Spectrogram"));
  canvas_->set_painter([this](double w, double h, td::Appearance appearance) { return paint_plot(w, h, appearance); });
  canvas_->setMouseTracking(true);
  // The view filters the canvas's events to follow the hover point; mouse tracking makes moves
  // arrive without a pressed button.
  canvas_->installEventFilter(this);
  readout_ = new QLabel(canvas_);
  // The read-out floats over the canvas and lets mouse events pass, so moves over it still reach
  // the canvas beneath.
  readout_->setAttribute(Qt::WA_TransparentForMouseEvents);
  readout_->setFont(tw::to_qfont(td::fonts::value));
  readout_->setStyleSheet(tw::overlay_plate_style());
  readout_->hide();
  body_ = new LabPlotStack(signal_, canvas_);
  column->addWidget(body_, 1);

  auto* status = new SpectrogramStatusRow;
  auto* row = new QHBoxLayout(status);
  row->setContentsMargins(SpectrogramStatusRow::kPadding, 0, SpectrogramStatusRow::kPadding, 0);
  row->setSpacing(SpectrogramStatusRow::kSpacing);
  mode_ = new TokenLabel(tr("Whole file"), td::fonts::label, td::ColorToken::accent);
  row->addWidget(mode_, 0, Qt::AlignVCenter);
  status_ = new TokenLabel(QString(), td::fonts::caption, td::ColorToken::textTertiary);
  status_->set_elide(Qt::ElideRight);
  row->addWidget(status_, 1, Qt::AlignVCenter);
  message_ = new TokenLabel(QString(), td::fonts::caption, td::ColorToken::textSecondary);
  row->addWidget(message_, 0, Qt::AlignVCenter);
  column->addWidget(status);

  connect(whole_, &QPushButton::clicked, this, [this] {
    // The button toggles: in whole-file mode it returns to live and empties the engine; otherwise,
    // if rendered audio exists, it analyses all of it with the current settings. With no rendered
    // audio only the refresh runs.
    if (whole_file_) {
      set_whole_file(false);
      engine_.reset();
    } else if (const auto audio = signal_.rendered()) {
      const core::SpectrogramSettings s = this->settings();
      engine_.analyse(core::DecodedSampledAudio(audio), s.size, core::spectrogram_hop(s),
                      core::fft_window_or_hann(s.window_raw));
      set_whole_file(true);
    }
    this->refresh();
  });
  connect(clear_, &QPushButton::clicked, this, [this] {
    // Clearing empties the history and always leaves whole-file mode, so the next ticks refill it
    // from the live signal.
    engine_.reset();
    set_whole_file(false);
    this->refresh();
  });
  connect(png_, &QPushButton::clicked, this, &SpectrogramView::export_png);
  connect(csv_, &QPushButton::clicked, this, &SpectrogramView::export_csv);
  connect(&store_, &models::SettingsStore::valueChanged, this, [this](const QString& key) {
    if (resets_history(key)) {
      controls_.mark_all();
      auto_whole_file();
      this->refresh();
    } else if (repaints_only(key)) {
      controls_.mark_all();
      canvas_->update();
      show_hover();
    }
  });
  // What decides between the whole signal and the live picture.
  const auto reconsider = [this] {
    auto_whole_file();
    this->refresh();
  };
  connect(&signal_, &models::LabSignal::sourceChanged, this, reconsider);
  connect(&signal_, &models::LabSignal::fileChanged, this, reconsider);
  connect(&transport_, &models::Transport::isPlayingChanged, this, reconsider);
  connect(&preview, &models::PreviewExport::previewRevisionChanged, this, reconsider);
  // The live picture moves at the clock's ticks; the whole signal stands.
  connect(&refresh, &models::LabRefresh::tick, this, [this] {
    if (!whole_file_) this->refresh();
  });
  // The controls are marked, then the mode is chosen, then the view refreshes, so the first paint
  // already reflects the stored settings and mode.
  controls_.mark_all();
  auto_whole_file();
  this->refresh();
}

SpectrogramView::~SpectrogramView() = default;

core::SpectrogramSettings SpectrogramView::settings() const {
  core::SpectrogramSettings s;
  // Numeric settings are stored as doubles and truncated here, e.g. 2048.0 becomes 2048.
  s.size = static_cast<std::int64_t>(store_.read(ts::kStftSize));
  s.overlap = static_cast<std::int64_t>(store_.read(ts::kStftOverlap));
  s.window_raw = static_cast<std::int32_t>(store_.read(ts::kStftWindow));
  s.log_axis = store_.read(ts::kStftLog);
  s.floor_db = store_.read(ts::kStftFloor);
  s.map_raw = store_.read(ts::kStftMap).toStdString();
  return s;
}

void SpectrogramView::auto_whole_file() {
  const auto audio = signal_.rendered();
  const bool file = signal_.source().kind == core::LabSourceKind::file;
  // Whole-file mode is chosen when rendered audio exists and either nothing plays or the source is
  // a file, so a playing non-file source goes live. Otherwise live mode resumes with an emptied
  // engine, but only if whole-file mode was on; live history is kept.
  if (audio && (!transport_.is_playing() || file)) {
    const core::SpectrogramSettings s = settings();
    engine_.analyse(core::DecodedSampledAudio(audio), s.size, core::spectrogram_hop(s),
                    core::fft_window_or_hann(s.window_raw));
    set_whole_file(true);
  } else if (whole_file_) {
    set_whole_file(false);
    engine_.reset();
  }
}

void SpectrogramView::set_whole_file(bool on) {
  whole_file_ = on;
  // The button's label names the mode a click switches to.
  whole_->setText(on ? tr("Follow playback") : tr("Analyse whole file"));
}

void SpectrogramView::refresh() {
  const core::SpectrogramSettings s = settings();
  // Only live mode feeds the engine; in whole-file mode the stored analysis stands.
  if (!whole_file_)
    engine_.feed(signal_, s.size, core::spectrogram_hop(s), core::fft_window_or_hann(s.window_raw));
  if (engine_.history().empty()) {
    canvas_->set_value(QString());
    // show_empty gets true exactly when the signal gives no empty reason.
    body_->show_empty(!signal_.empty_reason().has_value());
  } else {
    canvas_->set_value(qt_text(core::spectrogram_accessible_value(engine_, s)));
    body_->show_plot();
    canvas_->update();
  }
  sync_status();
  show_hover();
}

void SpectrogramView::sync_status() {
  const bool empty = engine_.history().empty();
  png_->setEnabled(!empty);
  csv_->setEnabled(!empty);
  // The toggle shows only when rendered audio exists, the only case in which a click can enter
  // whole-file mode.
  whole_->setVisible(signal_.rendered() != nullptr);
  mode_->setVisible(whole_file_);
  status_->set_full_text(qt_text(core::spectrogram_status_line(engine_, settings(), signal_.title())));
  // An export message stays in the status row across refreshes until the next export replaces it.
  message_->set_full_text(export_message_.value_or(QString()));
}

void SpectrogramView::set_export_message(const QString& text) {
  export_message_ = text;
  message_->set_full_text(text);
}

td::DisplayList SpectrogramView::paint_plot(double width, double height, td::Appearance appearance) const {
  // Settings are read anew at each paint, which is why a repaint-only setting change needs no
  // refresh.
  return core::spectrogram_display({&engine_, settings(), hover_}, width, height, appearance);
}

std::optional<QString> SpectrogramView::hover_text() const {
  const std::optional<std::string> text =
      core::spectrogram_hover_text({&engine_, settings(), hover_}, canvas_->width(), canvas_->height(), whole_file_);
  if (!text) return std::nullopt;
  return qt_text(*text);
}

void SpectrogramView::show_hover() {
  // Hover text is sought only while the plot is showing; otherwise the read-out hides.
  const std::optional<QString> text = body_->showing_plot() ? hover_text() : std::nullopt;
  if (!text) {
    readout_->hide();
    return;
  }
  readout_->setText(*text);
  readout_->adjustSize();
  const td::PointF at = core::spectrogram_hover_origin(*hover_, canvas_->width());
  readout_->move(static_cast<int>(at.x), static_cast<int>(at.y));
  readout_->show();
  readout_->raise();
}

bool SpectrogramView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == canvas_) {
    // Each move stores the point, repaints the canvas and repositions the read-out.
    if (event->type() == QEvent::MouseMove) {
      const QPointF p = static_cast<QMouseEvent*>(event)->position();
      hover_ = td::PointF{p.x(), p.y()};
      canvas_->update();
      show_hover();
    } else if (event->type() == QEvent::Leave) {
      // Leaving the canvas clears the point, repaints and updates the read-out.
      hover_.reset();
      canvas_->update();
      show_hover();
    }
  }
  return QWidget::eventFilter(watched, event);
}

void SpectrogramView::export_png() {
  const core::SpectrogramSettings s = settings();
  const std::optional<td::DisplayList> canvas = core::spectrogram_export_display(engine_, s, signal_.title());
  // Nothing stored: nothing to save, and nothing to say.
  if (!canvas) return;
  // The image is rendered before the save dialog, so a render failure is reported without asking
  // for a path.
  const QImage image = render_spectrogram_canvas(*canvas);
  if (image.isNull()) return set_export_message(qt_text(core::spectrogram_text::kNotRendered));
  const std::optional<std::filesystem::path> path =
      ui_.save_path(window(), tr("Export PNG"), qt_text(core::spectrogram_text::kPngName), tr("PNG image (*.png)"));
  if (!path) return;
  const QByteArray bytes = encode_png(image);
  // No bytes are no file: an empty one must not be written and called saved.
  if (bytes.isEmpty()) return set_export_message(qt_text(core::spectrogram_text::kNotRendered));
  const auto written =
      tonvel_base::write_atomic(*path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), true);
  if (!written) return set_export_message(write_failure_text(written.error()));
  set_export_message(qt_text(core::spectrogram_png_saved(path->filename().string())));
}

void SpectrogramView::export_csv() {
  const std::optional<std::filesystem::path> path =
      ui_.save_path(window(), tr("Export CSV"), qt_text(core::spectrogram_text::kCsvName), tr("CSV text (*.csv)"));
  if (!path) return;
  // No emptiness check is needed here for the button to be usable, since sync_status() disables it
  // while the history is empty.
  const auto written = tonvel_base::write_atomic(*path, engine_.csv(), true);
  if (!written) return set_export_message(write_failure_text(written.error()));
  // The saved message names the file and the number of stored history columns.
  set_export_message(qt_text(core::spectrogram_csv_saved(path->filename().string(), engine_.history().count())));
}

}  // namespace tonvel_ui::views
