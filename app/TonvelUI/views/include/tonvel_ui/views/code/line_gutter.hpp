#pragma once
// The strip left of the code editor's text with the numbers of the visible
// lines, the caret's line brightened and a dot beside each line that has a
// diagnostic. It keeps no line index: each paint walks the visible blocks
// of the editor it serves. Its picture comes from the core's display list.

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <map>

#include "tonvel_bridge/compile_result.hpp"

namespace tonvel_ui::views {

class CodeEditor;

class LineGutter final : public QWidget {
  Q_OBJECT

 public:
  LineGutter(CodeEditor& editor, double font_size);

  double font_size() const { return font_size_; }
  void set_font_size(double size);
  // The most severe diagnostic of each line (1-based) of the shown file.
  const std::map<std::int64_t, tonvel_bridge::DiagnosticSeverity>& markers() const { return markers_; }
  void set_markers(std::map<std::int64_t, tonvel_bridge::DiagnosticSeverity> markers);
  std::int64_t current_line() const { return current_line_; }
  void set_current_line(std::int64_t line);

  // Forgets the editor (it is going), so later paints draw nothing.
  void detach() { editor_ = nullptr; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPointer<CodeEditor> editor_;
  double font_size_;
  std::map<std::int64_t, tonvel_bridge::DiagnosticSeverity> markers_;
  std::int64_t current_line_ = 1;
};

}  // namespace tonvel_ui::views
