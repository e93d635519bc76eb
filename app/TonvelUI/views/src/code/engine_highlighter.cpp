#include "engine_highlighter.hpp"

#include <QTextBlockUserData>
#include <algorithm>

namespace tonvel_ui::views {
namespace {

struct BlockRuns final : QTextBlockUserData {
  explicit BlockRuns(core::LineStyles r) : runs(std::move(r)) {}
  core::LineStyles runs;
};

}  // namespace

EngineHighlighter::EngineHighlighter(QTextDocument* document,
                                     std::function<QTextCharFormat(const core::TextStyle&)> format_of,
                                     std::function<bool(const QTextBlock&, int)> is_hidden)
    : QSyntaxHighlighter(document), format_of_(std::move(format_of)), is_hidden_(std::move(is_hidden)) {}

bool EngineHighlighter::set_runs(QTextBlock& block, core::LineStyles runs) {
  auto* data = dynamic_cast<BlockRuns*>(block.userData());
  if (data != nullptr) {
    if (data->runs == runs) return false;
    data->runs = std::move(runs);
    return true;
  }
  if (runs.empty()) return false;
  block.setUserData(new BlockRuns(std::move(runs)));
  return true;
}

const core::LineStyles* EngineHighlighter::runs(const QTextBlock& block) {
  const auto* data = dynamic_cast<const BlockRuns*>(block.userData());
  return data != nullptr ? &data->runs : nullptr;
}

void EngineHighlighter::highlightBlock(const QString& text) {
  const auto length = static_cast<std::int64_t>(text.size());
  setFormat(0, static_cast<int>(length), format_of_({}));
  if (const core::LineStyles* lines = runs(currentBlock())) {
    for (const core::StyleRun& run : *lines) {
      if (run.start >= length) break;
      const std::int64_t count = std::min(run.length, length - run.start);
      setFormat(static_cast<int>(run.start), static_cast<int>(count), format_of_(run.style));
    }
  }
  if (length > 0 && is_hidden_(currentBlock(), static_cast<int>(length - 1))) {
    QTextCharFormat hidden = format(static_cast<int>(length - 1));
    hidden.setForeground(Qt::transparent);
    setFormat(static_cast<int>(length - 1), 1, hidden);
  }
}

}  // namespace tonvel_ui::views
