#pragma once
// A titled card: a header row (optional symbol, upper-case title, optional
// accessory on the trailing side) above its content. The workspaces build
// their side panels and cards from it.

#include <QPointer>
#include <QWidget>

namespace tonvel_design::widgets {

class Panel : public QWidget {
  Q_OBJECT

 public:
  Panel(const QString& title, const QString& symbol = {}, QWidget* parent = nullptr);

  QString title() const { return title_; }
  // Both widgets are reparented to the panel; either may be null.
  void set_accessory(QWidget* accessory);
  void set_content(QWidget* content);

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void place();

  QString title_;
  QString symbol_;
  QPointer<QWidget> accessory_;
  QPointer<QWidget> content_;
};

}  // namespace tonvel_design::widgets
