/*
 * A modeless settings dialog of fixed width with Editor, Audio, MIDI and Privacy sections. User
 * actions write straight to the settings store, the audio port or the MIDI input. Each of those
 * sources' change signals calls a sync method that copies its state back into the controls under a
 * QSignalBlocker, so syncing never writes back. sync_midi also refits the dialog's height, since
 * the MIDI error caption can appear or disappear.
 */
#include "tonvel_ui/views/settings_view.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "tonvel_base/saturate.hpp"
#include "tonvel_design/core/format.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/accessible_choice.hpp"
#include "tonvel_ui/core/code/code_space_texts.hpp"
#include "tonvel_ui/core/code/syntax_theme.hpp"
#include "tonvel_ui/core/design_names.hpp"
#include "tonvel_ui/models/engine_port.hpp"
#include "tonvel_ui/models/midi_input.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/qt_text.hpp"

namespace tonvel_ui::views {

namespace {

// The window's measures, points.
constexpr int kMonitorSliderWidth = 180;
constexpr int kMonitorReadoutWidth = 70;
constexpr int kSettingsSectionSpacing = 12;
constexpr int kWindowMargin = 16;
// The monitor slider works in tenths of a dB over -60…0.
constexpr int kMonitorTenths = 10;
constexpr double kMonitorFloor = -60;

// A word-wrapped caption. The colour defaults to secondary text; the MIDI error passes the danger
// colour.
TokenLabel* settings_caption(const QString& text, QWidget* parent, td::ColorToken color = td::ColorToken::textSecondary) {
  auto* label = new TokenLabel(text, td::fonts::detail, color, parent);
  label->setWordWrap(true);
  return label;
}

// Adds a titled group to the column and returns its form layout, whose fields grow to fill the
// width. Sections and rows appear in the order they are added.
QFormLayout* settings_section(QVBoxLayout* column, const QString& title, QWidget* parent) {
  auto* group = new QGroupBox(title, parent);
  auto* form = new QFormLayout(group);
  form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
  column->addWidget(group);
  return form;
}

}  // namespace

SettingsView::SettingsView(models::SettingsStore& settings, models::AudioPort& audio, models::MidiInput& midi,
                           QWidget* parent)
    : QDialog(parent), settings_(settings), audio_(audio), midi_(midi) {
  setObjectName(QStringLiteral("settings"));
  setWindowTitle(tr("Settings"));
  setModal(false);
  // The width is fixed; fit_height later derives the height for exactly this width.
  setFixedWidth(kWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kWindowMargin, kWindowMargin, kWindowMargin, kWindowMargin);
  column->setSpacing(kSettingsSectionSpacing);

  // Editor.
  QFormLayout* editor = settings_section(column, tr("Editor"), this);
  theme_ = new QComboBox(this);
  theme_->setObjectName(QStringLiteral("settings-theme"));
  theme_->setAccessibleName(tr("Syntax theme"));
  // Each item shows the theme's name and carries its id as item data; the id is what is written to
  // and matched from the settings.
  for (const core::SyntaxTheme& theme : core::SyntaxTheme::all()) theme_->addItem(qt_text(theme.name), qt_text(theme.id));
  editor->addRow(tr("Syntax theme"), theme_);
  tonvel_design::widgets::present_as_choice(*theme_);
  auto* stepper = new QWidget(this);
  auto* stepper_row = new QHBoxLayout(stepper);
  stepper_row->setContentsMargins(0, 0, 0, 0);
  font_size_ = new TokenLabel(QString(), td::fonts::value, td::ColorToken::text, stepper);
  font_size_->setObjectName(QStringLiteral("settings-font-size"));
  smaller_ = new QToolButton(stepper);
  smaller_->setObjectName(QStringLiteral("settings-font-smaller"));
  smaller_->setText(QStringLiteral("\u2212"));
  smaller_->setAccessibleName(tr("Smaller font"));
  larger_ = new QToolButton(stepper);
  larger_->setObjectName(QStringLiteral("settings-font-larger"));
  larger_->setText(QStringLiteral("+"));
  larger_->setAccessibleName(tr("Larger font"));
  stepper_row->addWidget(font_size_);
  stepper_row->addWidget(smaller_);
  stepper_row->addWidget(larger_);
  stepper_row->addStretch(1);
  editor->addRow(tr("Font size"), stepper);
  waveform_ = new QCheckBox(tr("Show the master waveform under the editor"), this);
  waveform_->setObjectName(QStringLiteral("settings-waveform"));
  editor->addRow(waveform_);

  // Audio.
  QFormLayout* sound = settings_section(column, tr("Audio"), this);
  output_ = new TokenLabel(QString(), td::fonts::value, td::ColorToken::text, this);
  output_->setObjectName(QStringLiteral("settings-output"));
  // Elided at the right, so a long output description is shortened with an ellipsis rather than
  // shown in full.
  output_->set_elide(Qt::ElideRight);
  output_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  sound->addRow(tr("Output"), output_);
  auto* level = new QWidget(this);
  auto* level_row = new QHBoxLayout(level);
  level_row->setContentsMargins(0, 0, 0, 0);
  monitor_ = new QSlider(Qt::Horizontal, level);
  monitor_->setObjectName(QStringLiteral("settings-monitor"));
  monitor_->setAccessibleName(tr("Monitor level"));
  // -60 times 10 gives -600, so slider positions run from -600 to 0, that is -60.0 to 0.0 dB.
  monitor_->setRange(static_cast<int>(kMonitorFloor) * kMonitorTenths, 0);
  monitor_->setFixedWidth(kMonitorSliderWidth);
  readout_ = new TokenLabel(QString(), td::fonts::value, td::ColorToken::textSecondary, level);
  readout_->setObjectName(QStringLiteral("settings-monitor-readout"));
  readout_->setFixedWidth(kMonitorReadoutWidth);
  readout_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  level_row->addWidget(monitor_);
  level_row->addWidget(readout_);
  level_row->addStretch(1);
  sound->addRow(tr("Monitor level"), level);
  sound->addRow(settings_caption(tr("The monitor level only changes what you hear. Renders are never affected. The master "
                           "limiter of a composition stays on unless its code turns it off."),
                        this));

  // MIDI.
  QFormLayout* keys = settings_section(column, tr("MIDI"), this);
  midi_toggle_ = new QCheckBox(tr("Play the selected track from MIDI keyboards"), this);
  midi_toggle_->setObjectName(QStringLiteral("settings-midi"));
  keys->addRow(midi_toggle_);
  sources_ = new TokenLabel(QString(), td::fonts::value, td::ColorToken::text, this);
  sources_->setObjectName(QStringLiteral("settings-midi-sources"));
  sources_->set_elide(Qt::ElideRight);
  sources_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  keys->addRow(tr("Sources"), sources_);
  midi_error_ = settings_caption(QString(), this, td::ColorToken::danger);
  midi_error_->setObjectName(QStringLiteral("settings-midi-error"));
  keys->addRow(midi_error_);
  keys->addRow(settings_caption(tr("Keys audition the instrument of the selected track once the composition has been played "
                          "or loaded. Nothing is recorded."),
                       this));

  // Privacy.
  QFormLayout* privacy = settings_section(column, tr("Privacy"), this);
  privacy->addRow(settings_caption(tr("ZUPH Tonvel works offline, without an account, and sends nothing anywhere. The "
                             "optional assistant is off until you configure a provider."),
                          this));

  // The user's actions write at once.
  connect(theme_, &QComboBox::activated, this,
          [this](int index) { settings_.write(core::settings::kEditorTheme, theme_->itemData(index).toString()); });
  // Each button moves the stored size by one step; the store's change signal then updates the
  // label and the buttons.
  connect(smaller_, &QToolButton::clicked, this, [this] { step_font_size(-1); });
  connect(larger_, &QToolButton::clicked, this, [this] { step_font_size(+1); });
  connect(waveform_, &QCheckBox::toggled, this,
          [this](bool on) { settings_.write(core::settings::kShowMasterWaveform, on); });
  // Example: position -125 sets a monitor gain of -12.5 dB.
  connect(monitor_, &QSlider::valueChanged, this,
          [this](int tenths) { audio_.set_monitor_gain_db(static_cast<double>(tenths) / kMonitorTenths); });
  connect(midi_toggle_, &QCheckBox::toggled, this, [this](bool on) { midi_.set_enabled(on); });

  // The stored settings and the services, followed while open.
  connect(&settings_, &models::SettingsStore::valueChanged, this, &SettingsView::sync_setting);
  connect(&audio_, &models::AudioPort::hostStateChanged, this, &SettingsView::sync_audio);
  connect(&audio_, &models::AudioPort::monitorGainDbChanged, this, &SettingsView::sync_audio);
  connect(&midi_, &models::MidiInput::enabledChanged, this, &SettingsView::sync_midi);
  connect(&midi_, &models::MidiInput::sourceNamesChanged, this, &SettingsView::sync_midi);
  connect(&midi_, &models::MidiInput::lastErrorChanged, this, &SettingsView::sync_midi);
  // Fills every control from the current state. sync_midi runs last and calls fit_height, so the
  // height is measured with all sections filled.
  sync_editor();
  sync_audio();
  sync_midi();
}

void SettingsView::fit_height() {
  // The height fits the content at the fixed width; the window is not
  // stretched.
  QLayout* column = layout();
  column->activate();
  // Word-wrapped captions make the height depend on the width, so totalHeightForWidth is used when
  // the layout supports it; otherwise the size hint's height is used.
  setFixedHeight(column->hasHeightForWidth() ? column->totalHeightForWidth(kWidth)
                                             : column->totalSizeHint().height());
}

void SettingsView::sync_setting(const QString& key) {
  namespace rows = core::settings;
  // is_setting matches the changed key against each editor key; changes to other keys are ignored.
  if (models::is_setting(key, rows::kEditorTheme) || models::is_setting(key, rows::kEditorFontSize) ||
      models::is_setting(key, rows::kShowMasterWaveform)) {
    sync_editor();
  }
}

void SettingsView::sync_editor() {
  {
    // An id that names no theme selects nothing.
    const QSignalBlocker blocker(theme_);
    const auto picked = settings_.picked(core::settings::kEditorTheme);
    // No picked id gives -1, and so does an id that findData cannot find; index -1 clears the
    // selection.
    theme_->setCurrentIndex(picked ? theme_->findData(*picked) : -1);
  }
  // The stored size, passed through font_size_or_default, sets the label and decides which stepper
  // buttons are enabled.
  const double size = core::font_size_or_default(settings_.read(core::settings::kEditorFontSize));
  font_size_->set_full_text(QString::number(core::whole_points(size)) + QStringLiteral(" pt"));
  // At the minimum size the smaller button is disabled; at the maximum, the larger one.
  smaller_->setEnabled(size > core::kMinFontSize);
  larger_->setEnabled(size < core::kMaxFontSize);
  const QSignalBlocker blocker(waveform_);
  waveform_->setChecked(settings_.read(core::settings::kShowMasterWaveform));
}

// Only writes the stepped size; the store's valueChanged then reaches sync_editor, which refreshes
// the label and buttons.
void SettingsView::step_font_size(int step) {
  const double size = core::font_size_or_default(settings_.read(core::settings::kEditorFontSize));
  settings_.write(core::settings::kEditorFontSize, core::stepped_font_size(size, step));
}

void SettingsView::sync_audio() {
  output_->set_full_text(audio_.output_description());
  const double gain = audio_.monitor_gain_db();
  {
    const QSignalBlocker blocker(monitor_);
    // Example: -12.46 dB times 10 is -124.6, which rounds to -125. QSlider keeps values within
    // -600 to 0, so a gain above 0 dB shows at the top.
    monitor_->setValue(tonvel_base::saturating_cast<int>(std::round(gain * kMonitorTenths)));
  }
  // The readout formats the gain reported by the port, not the rounded slider position.
  readout_->set_full_text(qt_text(tonvel_design::core::format::db(gain, kMonitorFloor, 1)));
}

void SettingsView::sync_midi() {
  {
    const QSignalBlocker blocker(midi_toggle_);
    midi_toggle_->setChecked(midi_.enabled());
  }
  QStringList names;
  for (const std::string& name : midi_.source_names()) names << qt_text(name);
  // With no sources the label reads None connected; otherwise the names are joined by commas.
  sources_->set_full_text(names.isEmpty() ? tr("None connected") : names.join(QStringLiteral(", ")));
  const auto& error = midi_.last_error();
  midi_error_->set_full_text(error.value_or(QString()));
  // The error caption shows only while an error exists. Showing or hiding it changes the content
  // height, so fit_height runs afterwards.
  midi_error_->setVisible(error.has_value());
  fit_height();
}

}  // namespace tonvel_ui::views
