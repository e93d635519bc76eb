/*
 * Paints the line-number gutter beside a CodeEditor. The setters store the font size, diagnostic
 * markers keyed by line and the current line, then request a repaint. paintEvent collects these,
 * together with the editor's visible lines for the gutter's height, into a GutterInput. It then
 * builds a display list from them and replays it onto the widget.
 */
#include "tonvel_ui/views/code/line_gutter.hpp"

#include <QPainter>

#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/core/code/gutter.hpp"
#include "tonvel_ui/views/code/code_editor.hpp"

namespace tonvel_ui::views {

LineGutter::LineGutter(CodeEditor& editor, double font_size)
    : QWidget(&editor), editor_(&editor), font_size_(font_size) {
  setObjectName("line-gutter");
  // Tells Qt the widget paints all of its area, so no background is drawn first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void LineGutter::set_font_size(double size) {
  font_size_ = size;
  update();
}

void LineGutter::set_markers(std::map<std::int64_t, tonvel_bridge::DiagnosticSeverity> markers) {
  markers_ = std::move(markers);
  update();
}

void LineGutter::set_current_line(std::int64_t line) {
  // Moves within the same line skip the repaint.
  if (line == current_line_) return;
  current_line_ = line;
  update();
}

void LineGutter::paintEvent(QPaintEvent*) {
  // Nothing is painted without an editor.
  if (!editor_) return;
  core::GutterInput input;
  input.lines = editor_->visible_lines(height());
  input.height = height();
  input.font_size = font_size_;
  input.current_line = current_line_;
  input.markers = markers_;
  QPainter painter(this);
  tonvel_design::widgets::replay(painter, core::gutter_display_list(input, tonvel_design::widgets::appearance_of(*this)));
}

}  // namespace tonvel_ui::views
