/*
 * Lays out the transport row: return-to-start, play/pause, stop, and checkable cycle and metronome
 * switches, followed by a position readout. Every button acts only by running its command through
 * the CommandRunner. The widget reflects state from two sources: the transport's playing flag
 * swaps the play button between play and pause, and a project bundle change re-marks the two
 * switches from the studio settings. Both sync methods run once at construction to set the initial
 * state.
 */
#include "tonvel_ui/views/transport_controls.hpp"

#include <QHBoxLayout>
#include <QSignalBlocker>

#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/models/transport.hpp"
#include "tonvel_ui/views/check_binding.hpp"
#include "tonvel_ui/views/command_runner.hpp"
#include "tonvel_ui/views/position_readout.hpp"
#include "tonvel_ui/views/toolbar_button.hpp"

namespace tonvel_ui::views {

namespace {

// Points between the items, the play button's width and the extra room
// before the readout.
constexpr int kTransportSpacing = 2;
constexpr int kPlayWidth = 18;
constexpr int kReadoutLead = 8;

// Each button gets its label as its accessible name and its shortcut help as its tooltip.
ToolbarButton* transport_button(std::string_view symbol, const QString& label, const QString& help, QWidget* parent) {
  auto* b = new ToolbarButton(symbol, parent);
  b->setAccessibleName(label);
  b->setToolTip(help);
  return b;
}

}  // namespace

TransportControls::TransportControls(models::DocumentModel& model, CommandRunner& commands, QWidget* parent)
    : QWidget(parent), model_(model) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(kTransportSpacing);

  using core::Command;
  const core::CommandRow& start = core::command_row(Command::returnToStart);
  const core::CommandRow& play = core::command_row(Command::playPause);
  const core::CommandRow& stop = core::command_row(Command::stop);
  const core::CommandRow& cycle = core::command_row(Command::cycle);
  const core::CommandRow& metronome = core::command_row(Command::metronome);
  start_ = transport_button(start.symbol, tr("Return to start"), shortcut_help(tr("Return to start"), start), this);
  play_ = transport_button(play.symbol, tr("Play"), shortcut_help(tr("Play"), play), this);
  play_->setObjectName(QStringLiteral("play-button"));
  // A minimum width for the play button, which swaps between play and pause icons.
  play_->setMinimumWidth(kPlayWidth);
  stop_ = transport_button(stop.symbol, tr("Stop"), shortcut_help(tr("Stop"), stop), this);
  stop_->setObjectName(QStringLiteral("stop-button"));
  cycle_ = transport_button(cycle.symbol, tr("Cycle"), shortcut_help(tr("Cycle"), cycle), this);
  cycle_->setCheckable(true);
  metronome_ = transport_button(metronome.symbol, tr("Metronome"), shortcut_help(tr("Metronome"), metronome), this);
  metronome_->setCheckable(true);
  // The readout follows the transport and the compile cycle on its own; nothing here drives it.
  readout_ = new PositionReadout(model.transport(), model.compile_cycle(), this);

  for (QWidget* w : {static_cast<QWidget*>(start_), static_cast<QWidget*>(play_), static_cast<QWidget*>(stop_),
                     static_cast<QWidget*>(cycle_), static_cast<QWidget*>(metronome_)}) {
    row->addWidget(w, 0, Qt::AlignVCenter);
  }
  row->addSpacing(kReadoutLead);
  row->addWidget(readout_, 0, Qt::AlignVCenter);

  CommandRunner* runner = &commands;
  // Each lambda keeps the address of its command row and runs that row on every click.
  connect(start_, &QToolButton::clicked, this, [runner, row = &start] { runner->run(*row); });
  connect(play_, &QToolButton::clicked, this, [runner, row = &play] { runner->run(*row); });
  connect(stop_, &QToolButton::clicked, this, [runner, row = &stop] { runner->run(*row); });
  // Each switch runs its command (which flips the studio's setting) when
  // its mark comes to differ from the setting.
  bind_check(
      *cycle_, [this] { return model_.project().studio().loop_enabled; }, [runner, row = &cycle](bool) { runner->run(*row); });
  bind_check(
      *metronome_, [this] { return model_.project().studio().metronome; },
      [runner, row = &metronome](bool) { runner->run(*row); });
  // The play button follows the transport; the switches follow the studio settings carried in the
  // project bundle.
  connect(&model.transport(), &models::Transport::isPlayingChanged, this, &TransportControls::sync_play);
  connect(&model.project(), &models::DocumentProject::bundleChanged, this, &TransportControls::sync_switches);
  sync_play();
  sync_switches();
}

void TransportControls::sync_play() {
  const bool playing = model_.transport().is_playing();
  const QString label = playing ? tr("Pause") : tr("Play");
  // Playing shows pause, with label and tooltip matching the action a click will take.
  play_->set_symbol(playing ? "pause.fill" : "play.fill");
  play_->setAccessibleName(label);
  play_->setToolTip(shortcut_help(label, core::command_row(core::Command::playPause)));
}

void TransportControls::sync_switches() {
  const auto& studio = model_.project().studio();
  // The buttons' signals are blocked while they are marked from the studio state, so that marking
  // does not run their commands and flip the settings again.
  const QSignalBlocker block_cycle(cycle_);
  const QSignalBlocker block_metronome(metronome_);
  cycle_->setChecked(studio.loop_enabled);
  metronome_->setChecked(studio.metronome);
}

}  // namespace tonvel_ui::views
