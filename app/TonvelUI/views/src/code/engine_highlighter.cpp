/*
 * Stores each block's style runs as its block data and turns them into Qt format ranges. set_runs
 * writes the runs and ranges_of reads them back, clips them to the block's text and maps each look
 * through format_of_. The ranges reach the screen in one of two ways: highlightBlock during a
 * rehighlight, or apply and apply_all writing straight into block layouts. New runs show only
 * after one of these paths runs for their block.
 */
#include "engine_highlighter.hpp"

#include <QTextBlockUserData>
#include <algorithm>
#include <span>

namespace tonvel_ui::views {
namespace {

// The only block data of the editor's document.
struct BlockRuns final : QTextBlockUserData {
  // Copies the span into an owned vector, because the caller's storage need not outlive the call.
  explicit BlockRuns(std::span<const core::StyleRun> r) : runs(r.begin(), r.end()) {}
  std::vector<core::StyleRun> runs;
};

}  // namespace

EngineHighlighter::EngineHighlighter(QTextDocument* document,
                                     std::function<const QTextCharFormat&(const core::TextStyle&)> format_of,
                                     std::function<bool(const QTextBlock&, int)> is_hidden)
    : QSyntaxHighlighter(document), format_of_(std::move(format_of)), is_hidden_(std::move(is_hidden)) {}

bool EngineHighlighter::set_runs(QTextBlock& block, std::span<const core::StyleRun> runs) {
  // The cast relies on BlockRuns being the only user data any block of this document carries.
  auto* data = static_cast<BlockRuns*>(block.userData());
  if (data != nullptr) {
    // The four-iterator std::equal also compares lengths, so identical runs report no change and
    // the caller can skip reapplying.
    if (std::equal(data->runs.begin(), data->runs.end(), runs.begin(), runs.end())) return false;
    data->runs.assign(runs.begin(), runs.end());
    return true;
  }
  // A block with no data that is given no runs stays without data, so runs() keeps returning null
  // for it.
  if (runs.empty()) return false;
  // The block takes ownership of the user data.
  block.setUserData(new BlockRuns(runs));
  return true;
}

const std::vector<core::StyleRun>* EngineHighlighter::runs(const QTextBlock& block) {
  const auto* data = static_cast<const BlockRuns*>(block.userData());
  return data != nullptr ? &data->runs : nullptr;
}

// The loop stops at the first run that starts at or past length, so it relies on runs in ascending
// start order. Example: length 10 and a run starting at 7 with length 5 gives count min(5, 3) = 3,
// the range 7..10.
QList<QTextLayout::FormatRange> EngineHighlighter::ranges_of(const QTextBlock& block, int length) const {
  QList<QTextLayout::FormatRange> ranges;
  if (const std::vector<core::StyleRun>* lines = runs(block)) {
    // One extra slot for the hidden last unit.
    ranges.reserve(static_cast<qsizetype>(lines->size()) + 1);
    for (const core::StyleRun& run : *lines) {
      if (run.start >= length) break;
      const std::int64_t count = std::min<std::int64_t>(run.length, length - run.start);
      ranges.push_back({static_cast<int>(run.start), static_cast<int>(count), format_of_(run.style)});
    }
  }
  // Only the block's last unit is tested. The hidden range copies the format of the last range
  // ending exactly at length, so it keeps that run's font, and only its colour becomes
  // transparent.
  if (length > 0 && is_hidden_(block, length - 1)) {
    QTextCharFormat hidden;
    for (const QTextLayout::FormatRange& r : ranges) {
      if (r.start + r.length == length) hidden = r.format;
    }
    hidden.setForeground(Qt::transparent);
    // Pushed last, so highlightBlock's setFormat for it comes after the run's own format and
    // replaces it for that unit.
    ranges.push_back({length - 1, 1, hidden});
  }
  return ranges;
}

void EngineHighlighter::highlightBlock(const QString& text) {
  for (const QTextLayout::FormatRange& r : ranges_of(currentBlock(), static_cast<int>(text.size()))) {
    setFormat(r.start, r.length, r.format);
  }
}

void EngineHighlighter::apply(const std::vector<QTextBlock>& blocks) {
  for (const QTextBlock& block : blocks) {
    // block.length() counts the block separator, so minus one gives the same text length that
    // highlightBlock passes.
    block.layout()->setFormats(ranges_of(block, block.length() - 1));
    document()->markContentsDirty(block.position(), block.length());
  }
}

void EngineHighlighter::apply_all() {
  QTextDocument* doc = document();
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
    block.layout()->setFormats(ranges_of(block, block.length() - 1));
  }
  // One dirty notice for the whole document instead of one per block.
  doc->markContentsDirty(0, doc->characterCount());
}

}  // namespace tonvel_ui::views
