#pragma once
// A search hit's snippet: plain text wrapped at its width into at most a
// few whole lines, the last one cut with an ellipsis when more text
// follows, and exactly as tall as the lines it shows. Nothing is cut
// through the middle of a line.

#include <QString>
#include <QStringList>
#include <QWidget>

#include "tonvel_design/core/tokens.hpp"

namespace tonvel_ui::views {

class DocSnippet final : public QWidget {
  Q_OBJECT

 public:
  DocSnippet(const QString& text, const tonvel_design::core::FontSpec& font, tonvel_design::core::ColorToken color,
             int max_lines, QWidget* parent = nullptr);

  // The lines shown at `width`, top to bottom.
  QStringList lines_at(int width) const;
  QStringList lines() const { return lines_at(width()); }
  // The height of one line.
  int line_height() const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  tonvel_design::core::ColorToken color_;
  int max_lines_;
};

}  // namespace tonvel_ui::views
