#pragma once
// The theme service: applies the light, dark or system appearance to the
// application by setting its palette from the colour tokens. "System" is the
// appearance of the palette the application started with (Qt 6.4 has no
// colour-scheme hint), so it is captured once, before any change.

#include <QObject>
#include <QPalette>
#include <functional>

#include "tonvel_design/core/color.hpp"

class QApplication;

namespace tonvel_design::widgets {

enum class AppearanceMode { system, light, dark };

// A palette whose roles come from the tokens of one appearance.
QPalette palette_for(core::Appearance appearance);

// The appearance a palette stands for (dark when its window colour is dark).
core::Appearance appearance_of(const QPalette& palette);

class Theme : public QObject {
  Q_OBJECT

 public:
  // startup_palette is the system's palette at start-up; apply is called
  // with each palette to set (the application's setPalette in the program,
  // a recorder in tests).
  Theme(QPalette startup_palette, std::function<void(const QPalette&)> apply,
        QObject* parent = nullptr);

  // Convenience for the program: captures the application's palette now
  // and applies palettes to the application.
  static Theme* for_application(QApplication& app);

  AppearanceMode mode() const { return mode_; }
  core::Appearance appearance() const { return appearance_; }

  // Applies the mode; emits appearanceChanged only when the resolved
  // appearance differs from the previous one.
  void set_mode(AppearanceMode mode);

 signals:
  void appearanceChanged(tonvel_design::core::Appearance appearance);

 private:
  QPalette startup_;
  std::function<void(const QPalette&)> apply_;
  AppearanceMode mode_ = AppearanceMode::system;
  core::Appearance appearance_;
};

}  // namespace tonvel_design::widgets
