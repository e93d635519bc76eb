#pragma once
// Small shared indicators: the on/off chip (mute, solo), the status badge,
// the caption-and-value readout and the empty state of a workspace.

#include <QAbstractButton>
#include <QWidget>

#include "tonvel_design/core/color.hpp"
#include "tonvel_design/widgets/accessible_value.hpp"

namespace tonvel_design::widgets {

// A square button with one or two letters, filled with its tint while on.
// The help text is its tooltip and accessible name; its checked state is
// the accessible selected state.
class ToggleChip : public QAbstractButton {
  Q_OBJECT

 public:
  ToggleChip(const QString& text, core::Rgba tint, const QString& help, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  core::Rgba tint_;
};

// A capsule with a coloured dot, or a small spinner while busy, and a text;
// one accessible element, static text named and reading as its text.
class StatusBadge : public QWidget, public AccessibleValue {
  Q_OBJECT

 public:
  StatusBadge(const QString& text, core::Rgba color, bool busy = false, QWidget* parent = nullptr);
  void set_text(const QString& text);
  void set_busy(bool busy);
  void set_color(core::Rgba color);
  bool busy() const { return busy_; }
  QString accessible_value() const override { return text_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  double text_width() const;

  QString text_;
  core::Rgba color_;
  bool busy_;
};

// A caption above a one-line value; one accessible element, static text
// named by the caption whose text is the value. It asks for the width of
// the widest value it has shown, so that a value that grows is shown whole
// and a live one does not make its row jump as it changes.
class Readout : public QWidget, public AccessibleValue {
  Q_OBJECT

 public:
  Readout(const QString& caption, const QString& value, QWidget* parent = nullptr);
  void set_value(const QString& value);
  QString value() const { return value_; }
  QString accessible_value() const override { return value_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  double value_width(const QString& value) const;

  QString caption_;
  QString value_;
  // Points: the widest value shown so far.
  double widest_ = 0;
};

// The centred symbol, title and message of a workspace with nothing to show;
// one accessible element, static text named by the title whose text is the
// message.
class EmptyState : public QWidget, public AccessibleValue {
  Q_OBJECT

 public:
  EmptyState(const QString& title, const QString& message, const QString& symbol,
             QWidget* parent = nullptr);
  QString accessible_value() const override { return message_; }

  // Shows other texts under the same symbol.
  void set_texts(const QString& title, const QString& message);
  const QString& title() const { return title_; }
  const QString& message() const { return message_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString title_;
  QString message_;
  QString symbol_;
};

}  // namespace tonvel_design::widgets
