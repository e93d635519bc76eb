/*
 * Keeps a status badge in step with the compile cycle and the document's revision. Each relevant
 * signal, and each palette change, calls refresh. refresh asks core::run_state_badge for a face
 * (text, colour token, busy flag) and applies it to the StatusBadge base.
 */
#include "tonvel_ui/views/run_state_badge.hpp"

#include <QEvent>

#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/core/design_names.hpp"
#include "tonvel_ui/core/status_texts.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/document_project.hpp"

namespace tonvel_ui::views {

RunStateBadge::RunStateBadge(const models::CompileCycle& cycle, const models::DocumentProject& project,
                             QWidget* parent)
    : StatusBadge(QString(), td::color(td::ColorToken::textTertiary, td::Appearance::light), false, parent),
      cycle_(cycle),
      project_(project) {
  setObjectName(QStringLiteral("run-state"));
  // Any of these three cycle signals, or a revision change in the project, can change the face, so
  // all of them lead to the same refresh.
  for (auto signal : {&models::CompileCycle::runStateChanged, &models::CompileCycle::compiledRevisionChanged,
                      &models::CompileCycle::lastCompileSucceededChanged}) {
    connect(&cycle, signal, this, &RunStateBadge::refresh);
  }
  connect(&project, &models::DocumentProject::revisionChanged, this, &RunStateBadge::refresh);
  // Run once here so the badge shows the current state before any signal fires; the
  // light-appearance colour given to the base is replaced at once.
  refresh();
}

void RunStateBadge::changeEvent(QEvent* event) {
  // A palette change can switch between light and dark appearance, so the colour token is resolved
  // again.
  if (event->type() == QEvent::PaletteChange) refresh();
  StatusBadge::changeEvent(event);
}

void RunStateBadge::refresh() {
  const auto& cycle = cycle_;
  const core::BadgeFace face = core::run_state_badge(
      {cycle.run_state(), project_.revision(), cycle.compiled_revision(), cycle.last_compile_succeeded()});
  const QString text = QString::fromStdString(face.text);
  // shown_ holds the untranslated text, so an unchanged face skips set_text; colour and busy are
  // still set on every refresh.
  if (text != shown_) {
    shown_ = text;
    set_text(tr(face.text.c_str()));
  }
  set_color(td::color(face.color, tonvel_design::widgets::appearance_of(*this)));
  set_busy(face.busy);
}

}  // namespace tonvel_ui::views
