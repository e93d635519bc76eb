#pragma once
// Applies the looks that the editor's restyle computed. Each block (line)
// carries its runs as block data, which moves with the block as lines are
// inserted or removed, so between a keystroke and the next restyle an
// edited line shows its old runs, cut to its new length, instead of losing
// its colours. The highlighter never computes anything itself.

#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QTextLayout>
#include <functional>
#include <map>
#include <span>
#include <vector>

#include "tonvel_ui/core/code/restyle.hpp"

namespace tonvel_ui::views {

class EngineHighlighter final : public QSyntaxHighlighter {
  Q_OBJECT

 public:
  // `format_of` gives the character format of a look (text outside every
  // run keeps the editor's font and text colour); `is_hidden` says which
  // units are drawn invisibly (the stand-in of a carriage return before a
  // line feed).
  EngineHighlighter(QTextDocument* document, std::function<const QTextCharFormat&(const core::TextStyle&)> format_of,
                    std::function<bool(const QTextBlock&, int)> is_hidden);

  // Gives a block its runs; false when it already had exactly these.
  static bool set_runs(QTextBlock& block, std::span<const core::StyleRun> runs);
  static const std::vector<core::StyleRun>* runs(const QTextBlock& block);

  // Puts blocks' runs into their layouts, as rehighlighting them would,
  // without a rehighlight's per-character bookkeeping (the slow part of a
  // large text): the given blocks, each with its own notice to the
  // document, or every block with one notice.
  void apply(const std::vector<QTextBlock>& blocks);
  void apply_all();

 protected:
  void highlightBlock(const QString& text) override;

 private:
  // The formats of a block's runs, cut to its length.
  QList<QTextLayout::FormatRange> ranges_of(const QTextBlock& block, int length) const;

  std::function<const QTextCharFormat&(const core::TextStyle&)> format_of_;
  std::function<bool(const QTextBlock&, int)> is_hidden_;
};

}  // namespace tonvel_ui::views
