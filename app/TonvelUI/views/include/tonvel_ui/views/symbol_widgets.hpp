#pragma once
// Symbols drawn in a colour token that follow the window's appearance: a
// label showing one, and a borderless tool button carrying one (with or
// without text). Each redraws its symbol when the palette changes.

#include <QLabel>
#include <QToolButton>

#include "tonvel_design/core/tokens.hpp"

namespace tonvel_ui::views {

class SymbolLabel final : public QLabel {
  Q_OBJECT

 public:
  SymbolLabel(const char* symbol, tonvel_design::core::ColorToken color, int size, QWidget* parent = nullptr);
  void set_token(tonvel_design::core::ColorToken color);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void render();

  const char* symbol_;
  tonvel_design::core::ColorToken color_;
  int size_;
};

class SymbolButton final : public QToolButton {
  Q_OBJECT

 public:
  SymbolButton(const char* symbol, tonvel_design::core::ColorToken color, QWidget* parent = nullptr);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void render();

  const char* symbol_;
  tonvel_design::core::ColorToken color_;
};

}  // namespace tonvel_ui::views
