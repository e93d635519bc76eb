#pragma once
// Applies the looks that the editor's restyle computed. Each block (line)
// carries its runs as block data, which moves with the block as lines are
// inserted or removed, so between a keystroke and the next restyle an
// edited line shows its old runs, cut to its new length, instead of losing
// its colours. The highlighter never computes anything itself.

#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <functional>
#include <map>

#include "tonvel_ui/core/code/restyle.hpp"

namespace tonvel_ui::views {

class EngineHighlighter final : public QSyntaxHighlighter {
  Q_OBJECT

 public:
  // `format_of` gives the character format of a look (a run with no look
  // takes the base format, `format_of({})`); `is_hidden` says which units
  // are drawn invisibly (the stand-in of a carriage return before a line
  // feed).
  EngineHighlighter(QTextDocument* document, std::function<QTextCharFormat(const core::TextStyle&)> format_of,
                    std::function<bool(const QTextBlock&, int)> is_hidden);

  // Gives a block its runs; false when it already had exactly these.
  static bool set_runs(QTextBlock& block, core::LineStyles runs);
  static const core::LineStyles* runs(const QTextBlock& block);

 protected:
  void highlightBlock(const QString& text) override;

 private:
  std::function<QTextCharFormat(const core::TextStyle&)> format_of_;
  std::function<bool(const QTextBlock&, int)> is_hidden_;
};

}  // namespace tonvel_ui::views
