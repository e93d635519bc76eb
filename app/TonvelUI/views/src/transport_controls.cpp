#include "tonvel_ui/views/transport_controls.hpp"

#include <QHBoxLayout>
#include <QSignalBlocker>

#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/models/studio_edits.hpp"
#include "tonvel_ui/models/transport.hpp"
#include "tonvel_ui/views/position_readout.hpp"
#include "tonvel_ui/views/toolbar_button.hpp"

namespace tonvel_ui::views {

namespace {

// Points between the items, the play button's width and the extra room
// before the readout.
constexpr int kTransportSpacing = 2;
constexpr int kPlayWidth = 18;
constexpr int kReadoutLead = 8;

ToolbarButton* transport_button(std::string_view symbol, const QString& label, const QString& help, QWidget* parent) {
  auto* b = new ToolbarButton(symbol, parent);
  b->setAccessibleName(label);
  b->setToolTip(help);
  return b;
}

}  // namespace

TransportControls::TransportControls(models::DocumentModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(kTransportSpacing);

  start_ = transport_button("backward.end.fill", tr("Return to start"), shortcut_help(tr("Return to start"), "start"),
                            this);
  play_ = transport_button("play.fill", tr("Play"), shortcut_help(tr("Play"), "play"), this);
  play_->setObjectName(QStringLiteral("play-button"));
  play_->setMinimumWidth(kPlayWidth);
  stop_ = transport_button("stop.fill", tr("Stop"), shortcut_help(tr("Stop"), "stop"), this);
  stop_->setObjectName(QStringLiteral("stop-button"));
  cycle_ = transport_button("repeat", tr("Cycle"), shortcut_help(tr("Cycle"), "cycle"), this);
  cycle_->setCheckable(true);
  metronome_ = transport_button("metronome", tr("Metronome"), shortcut_help(tr("Metronome"), "metronome"), this);
  metronome_->setCheckable(true);
  readout_ = new PositionReadout(model, this);

  for (QWidget* w : {static_cast<QWidget*>(start_), static_cast<QWidget*>(play_), static_cast<QWidget*>(stop_),
                     static_cast<QWidget*>(cycle_), static_cast<QWidget*>(metronome_)}) {
    row->addWidget(w, 0, Qt::AlignVCenter);
  }
  row->addSpacing(kReadoutLead);
  row->addWidget(readout_, 0, Qt::AlignVCenter);

  models::Transport& transport = model.transport();
  connect(start_, &QToolButton::clicked, this, [&transport] { transport.seek(0); });
  connect(play_, &QToolButton::clicked, this, [&transport] { transport.toggle_play(); });
  connect(stop_, &QToolButton::clicked, this, [&transport] { transport.stop(); });
  connect(cycle_, &QToolButton::clicked, this, [this] {
    model_.studio_edits().set_loop(!model_.project().studio().loop_enabled, std::nullopt, std::nullopt);
    sync_switches();
  });
  connect(metronome_, &QToolButton::clicked, this, [this] {
    model_.studio_edits().set_metronome(!model_.project().studio().metronome);
    sync_switches();
  });
  connect(&transport, &models::Transport::isPlayingChanged, this, &TransportControls::sync_play);
  connect(&model.project(), &models::DocumentProject::bundleChanged, this, &TransportControls::sync_switches);
  sync_play();
  sync_switches();
}

void TransportControls::sync_play() {
  const bool playing = model_.transport().is_playing();
  const QString label = playing ? tr("Pause") : tr("Play");
  play_->set_symbol(playing ? "pause.fill" : "play.fill");
  play_->setAccessibleName(label);
  play_->setToolTip(shortcut_help(label, "play"));
}

void TransportControls::sync_switches() {
  const auto& studio = model_.project().studio();
  const QSignalBlocker block_cycle(cycle_);
  const QSignalBlocker block_metronome(metronome_);
  cycle_->setChecked(studio.loop_enabled);
  metronome_->setChecked(studio.metronome);
}

}  // namespace tonvel_ui::views
