#pragma once
// The rows the labs lay out their controls in: a labelled option (a caption
// before its control) and the tool bar of a tool, a strip on the well colour
// whose controls run left to right in rows of 32 points. When the window is
// too narrow for one row the controls that do not fit move, whole, to a
// second row (and a third…), so that every control stays in reach without
// scrolling.

#include <QWidget>

namespace tonvel_ui::views {

class LabOption : public QWidget {
  Q_OBJECT

 public:
  // `content` is reparented to the option.
  LabOption(const QString& title, QWidget* content, QWidget* parent = nullptr);

  QWidget* content() const { return content_; }

 private:
  QWidget* content_;
};

class LabToolbar : public QWidget {
  Q_OBJECT

 public:
  // Points: the height of a row of controls.
  static constexpr int kHeight = 32;
  static constexpr int kSpacing = 14;
  static constexpr int kPadding = 10;

  explicit LabToolbar(QWidget* parent = nullptr);

  // Appends a control after the others (reparented to the bar).
  void add(QWidget* control);
  // How many rows the controls take at the bar's width.
  int rows() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
};

}  // namespace tonvel_ui::views
