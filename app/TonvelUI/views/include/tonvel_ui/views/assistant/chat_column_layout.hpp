#pragma once
// The chat's column: its rows (the hint, the bubbles, the working row)
// stacked from the top at the column's width, each as tall as its content
// at that width, hidden rows taking no room. A long chat only ever grows
// at its end, so the column keeps every row's height and place and
// measures again only the rows that may have changed: rows added or
// removed, a row whose own layout asked to be redone or that was shown or
// hidden, and always the first and the last row; rows from the first one
// whose height differs are moved, the others are left alone. A message
// appended to a chat of hundreds is measured and placed by itself. A new
// width, font or style measures and places every row again.

#include <QLayout>
#include <vector>

namespace tonvel_ui::views {

class ChatColumnLayout final : public QLayout {
 public:
  explicit ChatColumnLayout(QWidget* parent = nullptr);
  ~ChatColumnLayout() override;

  // Puts `widget` at row `index`, or last when `index` is out of range.
  void insert_widget(int index, QWidget* widget);

  void addItem(QLayoutItem* item) override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  int count() const override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  Qt::Orientations expandingDirections() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;
  void setGeometry(const QRect& rect) override;
  void invalidate() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Row {
    QLayoutItem* item = nullptr;
    int height = -1;  // at the measured width; -1 before it is measured
    int top = 0;      // from the top of the contents
    QRect placed;     // where the row was last put
  };

  void insert_row(int index, QLayoutItem* item);
  void measure(int width) const;
  void mark_from(std::size_t index) const;
  void mark_all() const;

  mutable std::vector<Row> rows_;
  mutable int width_ = -1;
  mutable int total_ = 0;
  mutable int hint_width_ = 0;
  mutable int min_width_ = 0;
  // Set when a row may have changed since the heights were last read.
  mutable bool check_ = true;
  // The first row whose height or place may be out of date.
  mutable std::size_t stale_from_ = 0;
  QPoint origin_{-1, -1};
};

}  // namespace tonvel_ui::views
