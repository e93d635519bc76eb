/*
 * An empty-state panel for lab views, whose title and message come from core::lab_empty and are
 * translated under the "LabEmpty" context. show_state(silent) records the flag and rewrites both
 * texts. The constructor starts in the non-silent state, so the texts follow the signal's empty
 * reason.
 */
#include "tonvel_ui/views/wavelab/lab_empty_view.hpp"

#include <QCoreApplication>

#include "tonvel_ui/core/wavelab/lab_empty.hpp"
#include "tonvel_ui/models/wavelab/lab_signal.hpp"
#include "tonvel_ui/views/qt_text.hpp"

namespace tonvel_ui::views {

namespace {

QString empty_text(const std::string& text) {
  return QCoreApplication::translate("LabEmpty", text.c_str());
}

}  // namespace

LabEmptyView::LabEmptyView(const models::LabSignal& signal, QWidget* parent)
    : EmptyState(QString(), QString(), qt_text(core::lab_empty_text::kSymbol), parent), signal_(signal) {
  show_state(false);
}

void LabEmptyView::show_state(bool silent) {
  silent_ = silent;
  // The silent state does not ask the source.
  const core::LabEmptyText text = core::lab_empty(silent, silent ? std::nullopt : signal_.empty_reason());
  set_texts(empty_text(text.title), empty_text(text.message));
}

}  // namespace tonvel_ui::views
