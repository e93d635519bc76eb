#pragma once
// A flat tool button showing one of the design system's symbols, tinted
// with a colour token (the accent while checked) and redrawn when the
// appearance changes; and the help text of a control that a menu command
// can also reach: "Compile (Ctrl+B)".

#include <QToolButton>
#include <string>
#include <string_view>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_ui/core/commands.hpp"

namespace tonvel_ui::views {

class ToolbarButton : public QToolButton {
  Q_OBJECT

 public:
  ToolbarButton(std::string_view symbol, QWidget* parent = nullptr);
  void set_symbol(std::string_view symbol);

 protected:
  void changeEvent(QEvent* event) override;
  void checkStateSet() override;
  void nextCheckState() override;

 private:
  void refresh_icon();

  std::string symbol_;
};

// `text` followed by the shortcut of a command row in the desktop's own
// spelling, in brackets.
QString shortcut_help(const QString& text, const core::CommandRow& row);
// The desktop's spelling of a command row's shortcut.
QString shortcut_text(const core::CommandRow& row);

}  // namespace tonvel_ui::views
