/*
 * Draws text wrapped to the widget's width, keeping at most max_lines lines, with the last line
 * cut to an ellipsis when text remains. lines_at does the wrapping; heightForWidth, sizeHint and
 * paintEvent all take its result, so the height asked for always matches the lines drawn.
 */
#include "tonvel_ui/views/documentation/doc_snippet.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>

#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/views/design_names.hpp"

namespace tonvel_ui::views {

DocSnippet::DocSnippet(const QString& text, const td::FontSpec& font, td::ColorToken color, int max_lines,
                       QWidget* parent)
    : QWidget(parent), text_(text), color_(color), max_lines_(std::max(max_lines, 1)) {
  setFont(tw::to_qfont(font));
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setAccessibleName(text_);
}

QStringList DocSnippet::lines_at(int width) const {
  // Empty text, or a width of zero or less, gives no lines and so a height of 0.
  if (text_.isEmpty() || width <= 0) return {};
  QTextLayout layout(text_, font());
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  QStringList out;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    // On the last allowed line, if text remains after it, all the rest is elided into that line.
    // With a maximum of 2, the second line starts where wrapping put it and ends in an ellipsis at
    // the width.
    if (out.size() + 1 == max_lines_ && line.textStart() + line.textLength() < text_.size()) {
      // The last line allowed takes what is left, cut to the width.
      out << QFontMetricsF(font()).elidedText(text_.mid(line.textStart()), Qt::ElideRight, width);
      break;
    }
    // Trimming drops the spaces left at wrap points.
    out << text_.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  return out;
}

int DocSnippet::line_height() const { return static_cast<int>(std::ceil(QFontMetricsF(font()).lineSpacing())); }

// Each line takes one rounded-up line spacing, so 3 lines at 17 px give 51.
int DocSnippet::heightForWidth(int width) const { return static_cast<int>(lines_at(width).size()) * line_height(); }

QSize DocSnippet::sizeHint() const {
  // The width is at least 1, so a widget not yet laid out still reports a height.
  const int w = std::max(width(), 1);
  return {w, heightForWidth(w)};
}

QSize DocSnippet::minimumSizeHint() const { return {0, 0}; }

void DocSnippet::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setFont(font());
  p.setPen(tw::token_color(color_, *this));
  const QFontMetricsF metrics(font());
  const QStringList shown = lines();
  for (qsizetype i = 0; i < shown.size(); ++i) {
    // Each baseline sits one ascent below its line's top, i times line_height.
    p.drawText(QPointF(0, static_cast<double>(i * line_height()) + metrics.ascent()), shown[i]);
  }
}

}  // namespace tonvel_ui::views
