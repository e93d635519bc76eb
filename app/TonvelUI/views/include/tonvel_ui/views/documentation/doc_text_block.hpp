#pragma once
// One read-only text of a manual page (a heading, a paragraph, a list
// entry, a quote, a table cell): a text document built piece by piece with
// character formats from the core's styled runs, never from markup, so any
// text in a chapter shows literally. It is as tall as its text at its
// width and never scrolls; a clicked link is handed over as its address and
// never opened here.

#include <QTextBrowser>
#include <memory>
#include <optional>
#include <vector>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_ui/core/documentation/inline_text.hpp"

namespace tonvel_ui::views {

class DocTextBlock : public QTextBrowser {
  Q_OBJECT

 public:
  // `line_spacing` is added between the lines of a paragraph, in pixels.
  DocTextBlock(std::vector<core::InlinePiece> pieces, double line_spacing, QWidget* parent = nullptr);

  // The colour of pieces in the text colour (a quote's is secondary).
  void set_base_color(tonvel_design::core::ColorToken token);
  // Marks the text as a heading of `level` for assistive technologies.
  void set_heading_level(int level);
  std::optional<int> heading_level() const { return heading_level_; }
  // The widest the text may grow before it wraps (table cells).
  void set_max_text_width(int width);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 signals:
  void linkActivated(const QString& address);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void rebuild();
  // A copy of the text laid out at `width` (-1: unwrapped).
  std::unique_ptr<QTextDocument> measured_copy(qreal width) const;
  // The width of the text unwrapped, for the size hint.
  int natural_text_width() const;

  std::vector<core::InlinePiece> pieces_;
  double line_spacing_;
  tonvel_design::core::ColorToken base_ = tonvel_design::core::ColorToken::text;
  int max_width_ = QWIDGETSIZE_MAX;
  std::optional<int> heading_level_;
  int natural_width_ = 0;
  mutable int cached_width_ = -1;
  mutable int cached_height_ = 0;
  bool building_ = false;
};

}  // namespace tonvel_ui::views
