/*
 * Hosts the 3D waterfall and its controls. The toolbar ties FFT size, slice count, log axis, floor
 * and colour map to the settings, while the clip sliders and the selected slice live only in the
 * view. follow_source decides whether the spectrogram engine analyses a whole rendered signal once
 * or is fed live. refresh pulls levels from the engine, builds WaterfallData and hands it to
 * WaterfallGLWidget with three overlay lines of text. Without OpenGL an empty state takes the
 * picture's place, and follow_source and refresh return at once.
 */
#include "tonvel_ui/views/wavelab/waterfall_view.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/core/settings_table.hpp"
#include "tonvel_ui/core/wavelab/sampled_audio.hpp"
#include "tonvel_ui/models/preview_export.hpp"
#include "tonvel_ui/models/scheduler.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/models/transport.hpp"
#include "tonvel_ui/models/wavelab/lab_refresh.hpp"
#include "tonvel_ui/models/wavelab/lab_signal.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/lab_toolbar.hpp"
#include "tonvel_ui/views/qt_text.hpp"
#include "tonvel_ui/views/wavelab/lab_display.hpp"
#include "tonvel_ui/views/wavelab/waterfall_gl_widget.hpp"

namespace tonvel_ui::views {

namespace {

namespace ts = core::settings;

bool is_waterfall_setting(const QString& key) {
  // The keys whose change must resync the controls, re-check the source and rebuild the picture.
  return models::is_any_setting(key, ts::kWfSize, ts::kWfSlices, ts::kWfLog, ts::kWfFloor, ts::kWfMap);
}

// A line of the read-out straight on the picture, in caption type.
QLabel* waterfall_readout_line() {
  auto* line = new QLabel;
  line->setTextFormat(Qt::PlainText);
  line->setFont(tw::to_qfont(td::fonts::caption));
  QPalette palette = line->palette();
  palette.setColor(QPalette::WindowText, tw::to_qcolor(td::overlay::textOnPicture));
  line->setPalette(palette);
  // Mouse events pass through the line to the GL widget beneath, so drags on the text still turn
  // the camera.
  line->setAttribute(Qt::WA_TransparentForMouseEvents);
  return line;
}

}  // namespace

WaterfallView::WaterfallView(models::LabSignal& signal, models::LabRefresh& refresh, models::SettingsStore& settings,
                             Window window, bool gl, QWidget* parent)
    : QWidget(parent),
      signal_(signal),
      refresh_(refresh),
      store_(settings),
      controls_(settings),
      window_(window),
      engine_(std::make_unique<core::SpectrogramEngine>(core::kWaterfallLiveCapacity)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* bar = new LabToolbar;
  size_ = controls_.choice(add_fft_size_picker(*bar, core::kWaterfallSizes, 78), ts::kWfSize);
  slices_ = controls_.choice(lab_picker(tr("Slices"), 66), ts::kWfSlices);
  for (const std::int64_t n : core::kWaterfallSlices)
    slices_->addItem(QString::number(n), QVariant::fromValue<qlonglong>(n));
  bar->add(new LabOption(tr("Slices"), slices_));
  log_ = controls_.check(add_log_frequency_check(*bar), ts::kWfLog);
  floor_ = controls_.choice(add_floor_picker(*bar, core::kWaterfallFloors), ts::kWfFloor);

  auto* range_box = new QWidget;
  auto* range_row = new QHBoxLayout(range_box);
  range_row->setContentsMargins(0, 0, 0, 0);
  range_row->setSpacing(5);
  // The low slider runs from 0 to 0.9 and the high one from 0.1 to 1. Their values are the
  // fractions that refresh passes to waterfall_data as clip_low_ and clip_high_.
  clip_low_slider_ = new LabSlider(0, 0.9, 70, tr("Lower amplitude clip"));
  clip_high_slider_ = new LabSlider(0.1, 1, 70, tr("Upper amplitude clip"));
  range_ = new TokenLabel(QString(), td::fonts::value, td::ColorToken::text);
  range_->setFixedWidth(96);
  range_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  range_row->addWidget(clip_low_slider_, 0, Qt::AlignVCenter);
  range_row->addWidget(clip_high_slider_, 0, Qt::AlignVCenter);
  range_row->addWidget(range_, 0, Qt::AlignVCenter);
  bar->add(new LabOption(tr("Amplitude range"), range_box));
  // The upper end of 63 only lasts until sync_controls sets it to slices minus one; -1 stays the
  // lower end.
  slice_ = new LabSlider(-1, 63, 110, tr("Selected slice"));
  bar->add(new LabOption(tr("Slice"), slice_));
  map_ = controls_.choice(add_color_map_picker(*bar, 150), ts::kWfMap);
  column->addWidget(bar);

  if (gl) {
    auto* plot = new QWidget;
    auto* layers = new QGridLayout(plot);
    layers->setContentsMargins(0, 0, 0, 0);
    models::Scheduler& scheduler = window_.scheduler;
    picture_ = new WaterfallGLWidget(scheduler, [&scheduler] { return scheduler.now(); });
    layers->addWidget(picture_, 0, 0);
    auto* readout = new QWidget;
    readout->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* lines = new QVBoxLayout(readout);
    lines->setContentsMargins(tw::to_margins(td::metrics::gap));
    lines->setSpacing(3);
    axes_line_ = waterfall_readout_line();
    slice_line_ = waterfall_readout_line();
    timing_line_ = waterfall_readout_line();
    lines->addWidget(axes_line_);
    lines->addWidget(slice_line_);
    lines->addWidget(timing_line_);
    // The read-out shares grid cell 0,0 with the picture and sits at its bottom left, drawn over
    // it.
    layers->addWidget(readout, 0, 0, Qt::AlignLeft | Qt::AlignBottom);
    body_ = new LabPlotStack(signal_, plot);
    column->addWidget(body_, 1);
    // The report comes from inside a frame; the read-out changes after it.
    picture_->set_on_timing([this](double frame_ms, double encode_ms) {
      QMetaObject::invokeMethod(
          this,
          [this, frame_ms, encode_ms] {
            frame_ms_ = frame_ms;
            encode_ms_ = encode_ms;
            show_timing();
          },
          Qt::QueuedConnection);
    });
    show_timing();
  } else {
    no_gl_ = new tw::EmptyState(
        tr("OpenGL is not available"),
        tr("The 3D waterfall needs an OpenGL device. The spectrogram shows the same data in 2D."),
        QStringLiteral("cube.transparent"));
    column->addWidget(no_gl_, 1);
  }

  // The clips are part of WaterfallData, so moving a slider rebuilds the data through refresh.
  connect(clip_low_slider_, &LabSlider::moved, this, [this](double v) {
    clip_low_ = v;
    show_clips();
    this->refresh();
  });
  connect(clip_high_slider_, &LabSlider::moved, this, [this](double v) {
    clip_high_ = v;
    show_clips();
    this->refresh();
  });
  connect(slice_, &LabSlider::moved, this, [this](double v) {
    // Whole slices only.
    selected_ = std::round(v);
    // The slider shows the rounded number; for example, a drag to 2.6 selects and shows slice 3.
    slice_->show_number(selected_);
    slice_->set_value_text(qt_text(core::waterfall_slice_accessible_value(selected_)));
    this->refresh();
  });
  // Only waterfall keys act here. sync_controls resets the slice range, and follow_source runs
  // because size and slices enter the whole-signal key.
  connect(&store_, &models::SettingsStore::valueChanged, this, [this](const QString& key) {
    if (!is_waterfall_setting(key)) return;
    sync_controls();
    follow_source();
    this->refresh();
  });
  // Without GL these signals stay unconnected, since follow_source and refresh would do nothing
  // anyway.
  if (picture_ != nullptr) {
    connect(&signal_, &models::LabSignal::sourceChanged, this, &WaterfallView::follow_source);
    connect(&signal_, &models::LabSignal::fileChanged, this, &WaterfallView::follow_source);
    connect(&window_.transport, &models::Transport::isPlayingChanged, this, &WaterfallView::follow_source);
    connect(&window_.preview, &models::PreviewExport::previewRevisionChanged, this, &WaterfallView::follow_source);
    connect(&window_.preview, &models::PreviewExport::previewChanged, this, &WaterfallView::follow_source);
    connect(&refresh_, &models::LabRefresh::tick, this, &WaterfallView::refresh);
  }
  // Controls are synced first, then the engine is chosen, and only then are levels read from it.
  sync_controls();
  follow_source();
  this->refresh();
}

WaterfallView::~WaterfallView() = default;

core::WaterfallSettings WaterfallView::settings() const {
  core::WaterfallSettings s;
  s.size = static_cast<std::int64_t>(store_.read(ts::kWfSize));
  s.slices = static_cast<std::int64_t>(store_.read(ts::kWfSlices));
  s.log_axis = store_.read(ts::kWfLog);
  s.floor_db = store_.read(ts::kWfFloor);
  s.map_raw = store_.read(ts::kWfMap).toStdString();
  return s;
}

void WaterfallView::sync_controls() {
  controls_.mark_all();
  const core::WaterfallSettings s = settings();
  // For example, 32 slices give the slider a range of -1 to 31.
  slice_->set_range(-1, static_cast<double>(s.slices - 1));
  slice_->show_number(selected_);
  slice_->set_value_text(qt_text(core::waterfall_slice_accessible_value(selected_)));
  clip_low_slider_->show_number(clip_low_);
  clip_high_slider_->show_number(clip_high_);
  show_clips();
}

void WaterfallView::show_clips() {
  // The floor comes from the settings; each text is built from it together with the clip
  // fractions.
  const double floor_db = settings().floor_db;
  range_->set_full_text(qt_text(core::waterfall_range_text(floor_db, clip_low_, clip_high_)));
  clip_low_slider_->set_value_text(qt_text(core::waterfall_clip_accessible_value(floor_db, clip_low_)));
  clip_high_slider_->set_value_text(qt_text(core::waterfall_clip_accessible_value(floor_db, clip_high_)));
}

void WaterfallView::show_timing() {
  // rows_ holds the count from the last refresh, or 0 when that refresh found no levels.
  timing_line_->setText(qt_text(core::waterfall_timing_line(frame_ms_, encode_ms_, rows_)));
}

void WaterfallView::follow_source() {
  if (picture_ == nullptr) return;
  const core::WaterfallSettings s = settings();
  const bool playing = window_.transport.is_playing();
  // The key combines the title, the settings, the playing state and the preview revision. When it
  // is unchanged, nothing is re-analysed.
  std::string key = core::waterfall_whole_key(signal_.title(), s, playing, window_.preview.preview_revision());
  if (key == whole_key_) return;
  whole_key_ = std::move(key);
  const std::shared_ptr<tonvel_bridge::DecodedAudio> rendered = signal_.rendered();
  // A whole analysis runs when rendered audio exists and either playback is stopped or the source
  // is a file. If neither holds and the last engine was whole, a fresh live engine replaces it. If
  // the last engine was live, it is kept along with its history.
  if (rendered && (!playing || signal_.source() == core::LabSource::file())) {
    // The new engine is fully built before it replaces engine_, so engine_ never stands empty.
    auto engine = std::make_unique<core::SpectrogramEngine>(core::waterfall_whole_capacity(s.slices));
    engine->analyse(core::DecodedSampledAudio(rendered), s.size, core::waterfall_hop(s.size),
                    tonvel_bridge::FFTWindow::Hann);
    engine_ = std::move(engine);
    whole_ = true;
  } else if (whole_) {
    engine_ = std::make_unique<core::SpectrogramEngine>(core::kWaterfallLiveCapacity);
    whole_ = false;
  }
}

void WaterfallView::refresh() {
  if (picture_ == nullptr) return;
  const core::WaterfallSettings s = settings();
  // Only a live engine is fed from the signal each time; a whole engine already holds its
  // analysis.
  if (!whole_) engine_->feed(signal_, s.size, core::waterfall_hop(s.size), tonvel_bridge::FFTWindow::Hann);
  const double lo = core::waterfall_low_hz(s.log_axis);
  // The upper bound is half the sample rate: 48000 Hz gives 24000 Hz.
  const double hi = engine_->sample_rate() / 2;
  std::vector<std::vector<float>> levels =
      core::WaterfallBuilder::levels(*engine_, s.slices, core::kWaterfallPoints, lo, hi, s.log_axis, s.floor_db);
  // On no levels the picture keeps its last data while the stack shows the empty page. show_empty
  // is told whether the signal gives no empty reason.
  if (levels.empty()) {
    rows_ = 0;
    body_->show_empty(!signal_.empty_reason().has_value());
    return;
  }
  const core::WaterfallData data = core::waterfall_data(std::move(levels), selected_, s.map_raw, clip_low_, clip_high_);
  rows_ = data.levels.size();
  picture_->set_data(data);
  // The frame rate follows the refresh period; for example, a period of 0.05 s gives 20 frames per
  // second. An unchanged rate leaves the timer alone.
  picture_->set_frames_per_second(static_cast<std::int64_t>(std::round(1 / refresh_.period())));
  axes_line_->setText(qt_text(core::waterfall_axes_line(*engine_, s, whole_)));
  const std::optional<std::string> slice = core::waterfall_slice_line(data, *engine_, s);
  // The slice line is hidden whenever waterfall_slice_line gives nothing.
  slice_line_->setVisible(slice.has_value());
  slice_line_->setText(slice ? qt_text(*slice) : QString());
  show_timing();
  body_->show_plot();
}

}  // namespace tonvel_ui::views
