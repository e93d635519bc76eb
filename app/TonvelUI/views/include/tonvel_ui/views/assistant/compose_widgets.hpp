#pragma once
// The compose view's two drawn pieces: the inset well that holds the
// description, the render and the source (a rounded rectangle in the well
// colour, with a border that shows where the keyboard is when asked), and
// the link-style buttons of the example descriptions.

#include <QAbstractButton>
#include <QWidget>

namespace tonvel_ui::views {

class ComposeWell final : public QWidget {
  Q_OBJECT

 public:
  enum class Border {
    // No border.
    none,
    // A hairline, in the accent colour while the held widget has the focus.
    focus,
  };

  explicit ComposeWell(Border border, QWidget* parent = nullptr);

  // Puts `content` inside, `inset` pixels from every edge.
  void hold(QWidget* content, int inset);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Border border_;
  QWidget* content_ = nullptr;
};

// A button drawn as a link: its text in the link colour, underlined under
// the pointer.
class ComposeLink final : public QAbstractButton {
  Q_OBJECT

 public:
  explicit ComposeLink(const QString& text, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tonvel_ui::views
