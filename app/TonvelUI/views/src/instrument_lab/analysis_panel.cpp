/*
 * Shows the instrument lab's analysis of a test note. A header holds the tab picker, a test-note
 * spin box and a busy bar; a footer holds the summary. The chosen tab lives in the settings store,
 * not in the buttons. A click writes the setting, and the store's valueChanged calls show_tab,
 * which checks the matching button and rebuilds the body. show_body throws away the body and
 * builds a new one whenever the tab, the analysis or the compile state changes. show_note keeps
 * the spin box inside the active engine's note range and in step with the model's analysis pitch.
 */
#include "tonvel_ui/views/instrument_lab/analysis_panel.hpp"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/accessible_tabs.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/core/instrument_lab/analysis_texts.hpp"
#include "tonvel_ui/core/instrument_lab/engine_browser.hpp"
#include "tonvel_ui/core/instrument_lab/static_spectrum.hpp"
#include "tonvel_ui/core/settings_table.hpp"
#include "tonvel_ui/models/instrument_lab/instrument_lab_model.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/envelope_views.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/plot_canvas.hpp"
#include "tonvel_ui/views/qt_text.hpp"
#include "tonvel_ui/views/waveform_view.hpp"

namespace tonvel_ui::views {

namespace at = core::analysis_text;

// The setting's fallback and core's default tab must be the same value; the build stops otherwise.
static_assert(core::settings::kInstrumentLabAnalysis.fallback == core::kDefaultAnalysisTab);

namespace {

constexpr std::string_view kAnalysisSymbol = "waveform.badge.magnifyingglass";

// Returns a new widget with no parent: show_body places it in the holder, directly or through
// make_harmonics or make_envelope.
QWidget* analysis_empty(std::string_view title, std::string_view message, std::string_view symbol = kAnalysisSymbol) {
  return new tw::EmptyState(qt_text(title), qt_text(message), qt_text(symbol));
}

}  // namespace

AnalysisPanel::AnalysisPanel(models::InstrumentLabModel& lab, models::SettingsStore& settings, QWidget* parent)
    : QWidget(parent), lab_(lab), settings_(settings) {
  setMinimumHeight(kMinimumHeight);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new TokenBand(td::ColorToken::well);
  header->setFixedHeight(32);
  auto* bar = new QHBoxLayout(header);
  bar->setContentsMargins(tw::to_margins(td::metrics::inset, 0));
  bar->setSpacing(10);
  auto* picker = new QWidget;
  picker->setAccessibleName(tr("Analysis"));
  tw::present_as_tab_list(*picker);
  auto* picker_row = new QHBoxLayout(picker);
  picker_row->setContentsMargins(0, 0, 0, 0);
  picker_row->setSpacing(0);
  auto* group = new QButtonGroup(picker);
  // The button id is the index into core::kAnalysisTabs: idClicked hands it back, and show_tab
  // uses the same index through tabs_.
  for (std::size_t i = 0; i < core::kAnalysisTabs.size(); ++i) {
    auto* button = new QToolButton;
    button->setText(tr(std::string(core::kAnalysisTabs[i].title).c_str()));
    button->setCheckable(true);
    tw::present_as_tab(*button);
    group->addButton(button, static_cast<int>(i));
    picker_row->addWidget(button);
    tabs_[i] = button;
  }
  bar->addWidget(picker);
  note_label_ = new QLabel;
  note_label_->setTextFormat(Qt::PlainText);
  note_label_->setFont(tw::to_qfont(td::fonts::value));
  bar->addWidget(note_label_);
  note_ = new QSpinBox;
  note_->setAccessibleName(tr("Test note"));
  bar->addWidget(note_);
  auto* spinner = new QProgressBar;
  // A 0..0 range makes QProgressBar run its busy animation instead of showing a fraction.
  spinner->setRange(0, 0);
  spinner->setTextVisible(false);
  spinner->setFixedSize(40, 6);
  spinner->setAccessibleName(tr("Rendering"));
  busy_ = spinner;
  bar->addWidget(busy_);
  bar->addStretch(1);
  column->addWidget(header);

  holder_ = new QWidget;
  holder_->setLayout(new QVBoxLayout);
  holder_->layout()->setContentsMargins(0, 0, 0, 0);
  column->addWidget(holder_, 1);
  auto* footer = new TokenBand(td::ColorToken::well);
  auto* footer_layout = new QVBoxLayout(footer);
  footer_layout->setContentsMargins(tw::to_margins(td::metrics::inset, td::metrics::gapSmall));
  summary_ = new TokenLabel(QString(), td::fonts::caption, td::ColorToken::textTertiary);
  summary_->setWordWrap(true);
  footer_layout->addWidget(summary_);
  column->addWidget(footer);

  // A click only writes the setting. The tabs and body follow through valueChanged, so a change
  // made anywhere else moves them too.
  connect(group, &QButtonGroup::idClicked, this, [this](int index) {
    settings_.write(core::settings::kInstrumentLabAnalysis,
                    qt_text(core::kAnalysisTabs[static_cast<std::size_t>(index)].value));
  });
  connect(&settings_, &models::SettingsStore::valueChanged, this, [this](const QString& key) {
    if (key == qt_text(core::settings::kInstrumentLabAnalysis.key)) show_tab();
  });
  connect(note_, &QSpinBox::valueChanged, this, [this](int pitch) {
    // The pitch is set only when it differs, but lab_.changed() is called on every value the spin
    // box emits.
    if (pitch != lab_.analysis_pitch()) lab_.set_analysis_pitch(pitch);
    lab_.changed();
  });
  connect(&lab_, &models::InstrumentLabModel::analysisChanged, this, &AnalysisPanel::show_body);
  connect(&lab_, &models::InstrumentLabModel::compilesChanged, this, &AnalysisPanel::show_body);
  connect(&lab_, &models::InstrumentLabModel::busyChanged, this, [this] { busy_->setVisible(lab_.busy()); });
  connect(&lab_, &models::InstrumentLabModel::analysisPitchChanged, this, &AnalysisPanel::show_note);
  connect(&lab_, &models::InstrumentLabModel::draftsChanged, this, &AnalysisPanel::show_note);
  connect(&lab_, &models::InstrumentLabModel::activeChanged, this, &AnalysisPanel::show_note);
  // The handlers run once here so the panel starts in step with the model and the settings.
  busy_->setVisible(lab_.busy());
  show_note();
  show_tab();
}

AnalysisPanel::~AnalysisPanel() = default;

void AnalysisPanel::show_note() {
  const core::LabEngine* engine = lab_.engine();
  const core::NoteRange range = engine ? core::engine_range(*engine) : core::NoteRange{};
  const QSignalBlocker quiet(note_);
  // No engine gives a default NoteRange. The max keeps the range valid if high is below low, e.g.
  // low 40 and high 20 gives 40..40.
  note_->setRange(static_cast<int>(range.low), static_cast<int>(std::max(range.low, range.high)));
  // The blocker keeps setRange and setValue from emitting valueChanged, which would write the
  // pitch back and call lab_.changed().
  note_->setValue(static_cast<int>(lab_.analysis_pitch()));
  note_label_->setText(qt_text(core::test_note_label(lab_.analysis_pitch())));
}

void AnalysisPanel::show_tab() {
  const core::AnalysisTab tab =
      core::analysis_tab(settings_.read(core::settings::kInstrumentLabAnalysis).toStdString());
  // Not quietly: the tabs hear the choice move (clicks are not emitted).
  for (std::size_t i = 0; i < tabs_.size(); ++i) tabs_[i]->setChecked(core::kAnalysisTabs[i].tab == tab);
  show_body();
}

void AnalysisPanel::show_body() {
  // Each call builds a fresh body. Deleting the old one also takes it out of the holder's layout.
  delete body_;
  body_ = nullptr;
  const auto& analysis = lab_.analysis();
  // The footer band, which is the summary's parent, shows only while an analysis exists.
  summary_->parentWidget()->setVisible(analysis.has_value());
  if (!analysis) {
    // The spectrum canvas that shared this spectrum was deleted just above, so the last reference
    // can go.
    spectrum_.reset();
    // With no analysis, the compile state chooses the message: rendering while compiles() is true,
    // nothing to analyse otherwise.
    body_ = lab_.compiles() ? analysis_empty(at::kRenderingTitle, at::kRenderingMessage)
                            : analysis_empty(at::kNothingTitle, at::kNothingMessage);
    holder_->layout()->addWidget(body_);
    return;
  }
  summary_->set_full_text(qt_text(core::analysis_summary(*analysis)));
  const core::AnalysisTab tab =
      core::analysis_tab(settings_.read(core::settings::kInstrumentLabAnalysis).toStdString());
  switch (tab) {
    case core::AnalysisTab::wave: {
      auto* frame = new QWidget;
      auto* layout = new QVBoxLayout(frame);
      layout->setContentsMargins(tw::to_margins(td::metrics::gap));
      auto* wave = new WaveformView;
      // Length in seconds is frames divided by sample rate, e.g. 88200 frames at 44100 Hz gives
      // 2.0. With no audio or a zero rate it is 0.
      const double duration = analysis->audio && analysis->sample_rate > 0
                                  ? static_cast<double>(analysis->audio->frames()) / analysis->sample_rate
                                  : 0.0;
      wave->set_color(td::dynamic_color(td::ColorToken::accent));
      wave->set_audio(analysis->audio, 0, duration, true);
      layout->addWidget(wave);
      body_ = frame;
      break;
    }
    case core::AnalysisTab::harmonics:
      body_ = make_harmonics();
      break;
    case core::AnalysisTab::envelope:
      body_ = make_envelope();
      break;
    case core::AnalysisTab::spectrum: {
      // The painter captures its own copy of the shared pointer, so the spectrum lives as long as
      // the canvas holds that painter.
      spectrum_ = std::make_shared<const core::StaticSpectrum>(analysis->spectrum_db, analysis->bin_hz,
                                                               analysis->sample_rate);
      auto* canvas = new PlotCanvas(qt_text(at::kSpectrumAccessibleName));
      canvas->setObjectName(QStringLiteral("instrument-spectrum"));
      canvas->set_painter([spectrum = spectrum_](double w, double h, td::Appearance appearance) {
        return spectrum->display(w, h, appearance);
      });
      canvas->set_value(qt_text(spectrum_->accessible_value()));
      body_ = canvas;
      break;
    }
  }
  holder_->layout()->addWidget(body_);
}

QWidget* AnalysisPanel::make_harmonics() {
  const auto& analysis = lab_.analysis();
  const auto& measurement = analysis->measurement;
  // Each harmonic line is written relative to the fundamental f1, so without a measured
  // fundamental there is nothing to list.
  if (!measurement || !measurement->fundamental_hz) return analysis_empty(at::kNoPitchTitle, at::kNoPitchMessage);
  const double f1 = *measurement->fundamental_hz;
  auto* view = new QWidget;
  auto* row = new QHBoxLayout(view);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto* table = new QWidget;
  auto* lines = new QVBoxLayout(table);
  lines->setContentsMargins(tw::to_margins(td::metrics::inset));
  lines->setSpacing(1);
  lines->addWidget(new TokenLabel(qt_text(at::kHarmonicsHeader),
                                  td::fonts::weighted(td::fonts::code(10), td::FontWeight::semibold),
                                  td::ColorToken::textSecondary));
  for (const auto& harmonic : measurement->harmonics) {
    lines->addWidget(
        new TokenLabel(qt_text(core::harmonic_line(harmonic, f1)), td::fonts::code(10), td::ColorToken::text));
  }
  lines->addStretch(1);
  row->addWidget(upright_scroll(table), 1);
  auto* readouts = new TokenBand(td::ColorToken::well);
  readouts->setFixedWidth(250);
  auto* figures = new QVBoxLayout(readouts);
  figures->setContentsMargins(tw::to_margins(td::metrics::inset));
  figures->setSpacing(tw::to_px(td::metrics::gap));
  // The readouts use the measurement and the analysis's MIDI note.
  for (const core::ReadoutText& readout : core::harmonics_readouts(*measurement, analysis->midi)) {
    figures->addWidget(new tw::Readout(qt_text(readout.caption), qt_text(readout.value)));
  }
  auto* note = new TokenLabel(qt_text(at::kThdNote), td::fonts::caption, td::ColorToken::textTertiary);
  note->setWordWrap(true);
  figures->addWidget(note);
  figures->addStretch(1);
  row->addWidget(readouts);
  return view;
}

QWidget* AnalysisPanel::make_envelope() {
  const auto& analysis = lab_.analysis();
  // Runs only from show_body after the analysis was checked, so analysis is not empty here.
  if (!analysis->envelope) return analysis_empty(at::kNoEnvelopeTitle, at::kNoEnvelopeMessage, "waveform.slash");
  // The same theoretical ADSR goes to both the plot and the readouts, so both compare the
  // measurement against one model.
  const auto theory = lab_.theoretical_adsr();
  auto* view = new QWidget;
  auto* row = new QHBoxLayout(view);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto* plot = new EnvelopePlot;
  plot->set_envelope(*analysis->envelope, analysis->gate, theory);
  row->addWidget(plot, 1);
  auto* side = new TokenBand(td::ColorToken::well);
  auto* side_layout = new QVBoxLayout(side);
  side_layout->setContentsMargins(tw::to_margins(td::metrics::inset));
  auto* readouts = new EnvelopeReadouts;
  readouts->set_envelope(*analysis->envelope, theory);
  side_layout->addWidget(readouts);
  side_layout->addStretch(1);
  auto* scroll = upright_scroll(side);
  scroll->setFixedWidth(250);
  row->addWidget(scroll);
  return view;
}

}  // namespace tonvel_ui::views
