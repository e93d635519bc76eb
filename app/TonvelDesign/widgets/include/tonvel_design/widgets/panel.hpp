#pragma once
// A titled card: a header row (optional symbol, upper-case title, optional
// accessory on the trailing side) above its content. The workspaces build
// their side panels and cards from it. Its size hints are the content's
// plus the header, and at least as wide as the header needs.

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace tonvel_design::widgets {

class Panel : public QWidget {
  Q_OBJECT

 public:
  Panel(const QString& title, const QString& symbol = {}, QWidget* parent = nullptr);

  QString title() const { return title_; }
  QWidget* content() const { return content_; }
  QWidget* accessory() const { return accessory_; }
  // Each replaces (and deletes) the one set before; the new widget is
  // reparented to the panel. Either may be null.
  void set_accessory(QWidget* accessory);
  void set_content(QWidget* content);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  bool event(QEvent*) override;

 private:
  void place_accessory();
  // The width the header row needs: padding, symbol, title, the least
  // space before the accessory, the accessory.
  int header_width() const;

  QString title_;
  QString symbol_;
  QVBoxLayout* body_;
  QPointer<QWidget> accessory_;
  QPointer<QWidget> content_;
};

}  // namespace tonvel_design::widgets
