#pragma once
// The rows the labs lay out their controls in: a labelled option (a caption
// before its control) and the tool bar of a tool, a 32-point strip on the
// well colour that scrolls sideways, without scroll bars, when its controls
// do not fit.

#include <QScrollArea>
#include <QWidget>

class QHBoxLayout;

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

class LabToolbar : public QScrollArea {
  Q_OBJECT

 public:
  static constexpr int kHeight = 32;
  static constexpr int kSpacing = 14;
  static constexpr int kPadding = 10;

  explicit LabToolbar(QWidget* parent = nullptr);

  // Appends a control to the row (reparented to the bar).
  void add(QWidget* control);
  // Space that pushes the controls added later to the far end.
  void add_stretch();

 private:
  QHBoxLayout* row_;
};

}  // namespace tonvel_ui::views
