#pragma once
// Text and rules drawn with the design tokens, for the lab rows and panels:
// a label whose colour is a token and follows the window's appearance, a
// read-only text box likewise, a hairline divider, the frameless area a
// panel's column scrolls in, the side panel on the well colour, and the
// rounded fill of wells and swatches.

#include <QLabel>
#include <QPlainTextEdit>
#include <QWidget>
#include <optional>

class QColor;
class QPainter;
class QRectF;
class QScrollArea;
class QVBoxLayout;

#include "tonvel_design/core/tokens.hpp"

namespace tonvel_ui::views {

// Plain text (never rich text) in a token's font and colour. With an elide
// mode the text is cut to the label's width with an ellipsis; its full text
// stays its accessible name.
class TokenLabel : public QLabel {
  Q_OBJECT

 public:
  TokenLabel(const QString& text, const tonvel_design::core::FontSpec& font, tonvel_design::core::ColorToken color,
             QWidget* parent = nullptr);

  void set_full_text(const QString& text);
  QString full_text() const { return full_text_; }
  void set_token(tonvel_design::core::ColorToken color);
  void set_font_spec(const tonvel_design::core::FontSpec& font);
  void set_elide(Qt::TextElideMode mode);

 protected:
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void apply_color();
  void apply_text();

  QString full_text_;
  tonvel_design::core::ColorToken color_;
  Qt::TextElideMode elide_ = Qt::ElideNone;
};

// Read-only plain text in a token's font and colour on a token's fill (or
// none, to show what lies behind), following the window's appearance. A
// plain text box lays out only what it shows, so it holds a text of
// megabytes where a label would measure all of it. Selectable by mouse.
class TokenPlainText : public QPlainTextEdit {
  Q_OBJECT

 public:
  TokenPlainText(const QString& text, const tonvel_design::core::FontSpec& font,
                 tonvel_design::core::ColorToken color, std::optional<tonvel_design::core::ColorToken> fill,
                 QWidget* parent = nullptr);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void apply_colors();

  tonvel_design::core::ColorToken color_;
  std::optional<tonvel_design::core::ColorToken> fill_;
};

// A plain band filled with a token's colour (a header, a tab strip, a
// footer), following the window's appearance.
class TokenBand : public QWidget {
  Q_OBJECT

 public:
  TokenBand(tonvel_design::core::ColorToken color, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  tonvel_design::core::ColorToken color_;
};

// A 1-point line in the hairline colour, as wide (or, upright, as tall) as
// its layout allows.
class Hairline : public QWidget {
  Q_OBJECT

 public:
  explicit Hairline(QWidget* parent = nullptr);
  explicit Hairline(Qt::Orientation orientation, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A frameless area for a column that is read where it is: it scrolls
// upright, its bar always shown, never across, and takes no keyboard focus.
// It asks its layout for the width its content needs. `content`, when
// given, is what it holds.
QScrollArea* upright_scroll(QWidget* content = nullptr);

// A side panel of a tool, `width` points wide on the well colour, and the
// column its contents go in: `margin` points around, `spacing` between.
struct WellPanel {
  TokenBand* panel;
  QVBoxLayout* column;
};
WellPanel well_panel(int width, double margin, int spacing);

// A column at most `max_width` points wide, centred across `panel` and
// `margin` points inside its edges, `spacing` between its items: a sheet's
// body that stays readable in a wide window.
QVBoxLayout* centred_column(QWidget* panel, int max_width, double margin, int spacing);

// Fills `box` with `color`, its corners rounded by `radius` points; turns
// the painter's antialiasing on.
void fill_rounded(QPainter& p, const QRectF& box, double radius, const QColor& color);
// The keyboard focus on a control drawn as a picture (a node box): a dotted
// accent ring 2.5 points inside `widget`'s edges, corners rounded by
// `radius`. Draws nothing while the widget has no focus.
void paint_focus_ring(QPainter& p, const QWidget& widget, double radius);

}  // namespace tonvel_ui::views
