#pragma once
// The text interface of an element whose text is read, never edited: the
// characters of `shown_text()`, without a caret or a selection. The
// accessibility bridge of Linux reads what an element shows through this
// interface; text(QAccessible::Value) alone reaches no screen reader there.

#include <QAccessibleTextInterface>
#include <QRect>
#include <QString>
#include <algorithm>

namespace tonvel_design::widgets {

class ReadOnlyText : public QAccessibleTextInterface {
 public:
  virtual QString shown_text() const = 0;

  QString text(int start, int end) const override {
    const QString all = shown_text();
    const auto size = static_cast<int>(all.size());
    start = std::clamp(start, 0, size);
    end = end < 0 ? size : std::clamp(end, start, size);
    return all.mid(start, end - start);
  }
  int characterCount() const override { return static_cast<int>(shown_text().size()); }
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return {};
  }
};

}  // namespace tonvel_design::widgets
