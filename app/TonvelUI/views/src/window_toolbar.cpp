/*
 * Builds the window's toolbar as one row: a space picker with a checkable button per entry of
 * core::kSpaces, the transport controls centred between two stretches, a run-state badge, and the
 * Compile and Render buttons. Each button runs its command through the CommandRunner. sync_picker
 * keeps the picker's checked option in step with the model's current space. It runs once during
 * construction, after each option click, and on every spaceChanged. The background is filled with
 * the panel colour of the widget's current appearance.
 */
#include "tonvel_ui/views/window_toolbar.hpp"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/accessible_tabs.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/core/commands.hpp"
#include "tonvel_ui/core/space.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/views/command_runner.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/qt_text.hpp"
#include "tonvel_ui/views/run_state_badge.hpp"
#include "tonvel_ui/views/toolbar_button.hpp"
#include "tonvel_ui/views/transport_controls.hpp"

namespace tonvel_ui::views {

namespace {

// The toolbar's height, points.
constexpr int kToolbarHeight = 38;

}  // namespace

WindowToolbar::WindowToolbar(models::DocumentModel& model, CommandRunner& commands, QWidget* parent)
    : QWidget(parent), model_(model) {
  setObjectName(QStringLiteral("window-toolbar"));
  setFixedHeight(kToolbarHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(tw::to_margins(td::metrics::inset, 0));
  row->setSpacing(tw::to_px(td::metrics::gap));

  picker_ = new QWidget(this);
  picker_->setObjectName(QStringLiteral("space-picker"));
  picker_->setAccessibleName(tr("Space"));
  // The picker's tooltip names the shortcut range from the first space's key to the last space's
  // key.
  picker_->setToolTip(tr("Switch space (%1 \u2013 %2)")
                          .arg(shortcut_text(core::space_command(core::kSpaces.front().space)),
                               shortcut_text(core::space_command(core::kSpaces.back().space))));
  // One of nine: assistive technologies read the options as tabs, each
  // describing its own key.
  tw::present_as_tab_list(*picker_);
  auto* segments = new QHBoxLayout(picker_);
  segments->setContentsMargins(0, 0, 0, 0);
  segments->setSpacing(0);
  options_ = new QButtonGroup(this);
  options_->setExclusive(true);
  // Each option's button id is its index in kSpaces. The click handler and picker_option depend on
  // this.
  for (std::size_t i = 0; i < core::kSpaces.size(); ++i) {
    const core::SpaceRow& space = core::kSpaces[i];
    auto* option = new ToolbarButton(space.symbol, picker_);
    option->setCheckable(true);
    option->setObjectName(qt_text(core::space_command(space.space).id));
    tw::present_as_tab(*option);
    option->setAccessibleName(tr(space.title.data()));
    // Every option shares the picker's range tooltip, while its accessible description names only
    // its own key.
    option->setToolTip(picker_->toolTip());
    option->setAccessibleDescription(tr("Switch space (%1)").arg(shortcut_text(core::space_command(space.space))));
    options_->addButton(option, static_cast<int>(i));
    segments->addWidget(option);
  }
  row->addWidget(picker_);
  row->addStretch(1);

  transport_ = new TransportControls(model, commands, this);
  row->addWidget(transport_);
  row->addStretch(1);

  badge_ = new RunStateBadge(model.compile_cycle(), model.project(), this);
  row->addWidget(badge_, 0, Qt::AlignVCenter);
  const core::CommandRow& compile = core::command_row(core::Command::compile);
  compile_ = new ToolbarButton(compile.symbol, this);
  compile_->setObjectName(QStringLiteral("compile-button"));
  compile_->setText(tr("Compile"));
  compile_->setToolTip(shortcut_help(tr("Compile"), compile));
  compile_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  row->addWidget(compile_);
  const core::CommandRow& render = core::command_row(core::Command::render);
  render_ = new ToolbarButton(render.symbol, this);
  render_->setObjectName(QStringLiteral("render-button"));
  render_->setText(tr("Render"));
  render_->setToolTip(tr("Render to an audio file (%1)").arg(shortcut_text(render)));
  render_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  row->addWidget(render_);

  CommandRunner* runner = &commands;
  connect(options_, &QButtonGroup::idClicked, this, [this, runner](int i) {
    runner->run(core::space_command(core::kSpaces[static_cast<std::size_t>(i)].space));
    // Resynchronise after running the command. Otherwise the exclusive group could leave the
    // clicked option checked even when the model's space did not change.
    sync_picker();
  });
  // The Compile and Render rows are captured by address and run through the same runner as the
  // keyboard shortcuts.
  connect(compile_, &QToolButton::clicked, this, [runner, row = &compile] { runner->run(*row); });
  connect(render_, &QToolButton::clicked, this, [runner, row = &render] { runner->run(*row); });
  connect(&model, &models::DocumentModel::spaceChanged, this, &WindowToolbar::sync_picker);
  sync_picker();
}

QAbstractButton* WindowToolbar::picker_option(int i) const { return options_->button(i); }

void WindowToolbar::sync_picker() {
  // Button ids are kSpaces indices, so this match relies on each space's enum value equalling its
  // row index in kSpaces.
  const int current = static_cast<int>(model_.space());
  // Not quietly: the tabs hear the choice move (clicks are not emitted).
  for (QAbstractButton* option : options_->buttons()) option->setChecked(options_->id(option) == current);
}

void WindowToolbar::paintEvent(QPaintEvent*) {
  // The whole widget is filled with the panel token on every paint, taking the appearance from the
  // widget itself, so the colour follows a change of appearance.
  QPainter p(this);
  const td::Appearance look = tw::appearance_of(*this);
  p.fillRect(rect(), tw::to_qcolor(td::color(td::ColorToken::panel, look)));
}

}  // namespace tonvel_ui::views
