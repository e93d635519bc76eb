/*
 * Maps the design's colour tokens onto a Qt palette for a light or dark appearance and applies it
 * for the chosen mode. Theme keeps the palette it started with; when following the system,
 * appearance_of judges that palette dark or light by its window lightness. Each set_mode applies a
 * palette through the given callback and signals only when the appearance changes.
 */
#include "tonvel_design/widgets/theme.hpp"

#include <QApplication>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/paint.hpp"

namespace tonvel_design::widgets {

using core::ColorToken;

QPalette palette_for(core::Appearance ap) {
  auto c = [ap](ColorToken t) { return to_qcolor(core::color(t, ap)); };
  QPalette p;
  p.setColor(QPalette::Window, c(ColorToken::canvas));
  p.setColor(QPalette::Base, c(ColorToken::panel));
  p.setColor(QPalette::AlternateBase, c(ColorToken::well));
  p.setColor(QPalette::Button, c(ColorToken::well));
  p.setColor(QPalette::WindowText, c(ColorToken::text));
  p.setColor(QPalette::Text, c(ColorToken::text));
  p.setColor(QPalette::ButtonText, c(ColorToken::text));
  p.setColor(QPalette::PlaceholderText, c(ColorToken::textTertiary));
  p.setColor(QPalette::ToolTipBase, c(ColorToken::panel));
  p.setColor(QPalette::ToolTipText, c(ColorToken::text));
  p.setColor(QPalette::Highlight, c(ColorToken::accent));
  // Highlighted text is white in both appearances.
  p.setColor(QPalette::HighlightedText, QColor(Qt::white));
  p.setColor(QPalette::Link, c(ColorToken::accent));
  p.setColor(QPalette::Mid, c(ColorToken::gridMajor));
  // Only these roles differ when disabled; the calls above set every colour group.
  p.setColor(QPalette::Disabled, QPalette::Text, c(ColorToken::textTertiary));
  p.setColor(QPalette::Disabled, QPalette::WindowText, c(ColorToken::textTertiary));
  p.setColor(QPalette::Disabled, QPalette::ButtonText, c(ColorToken::textTertiary));
  return p;
}

core::Appearance appearance_of(const QPalette& palette) {
  constexpr int kDarkWindowLightness = 128;
  // Lightness runs 0 to 255: a window of lightness 40 is dark, one of 200 light.
  return palette.color(QPalette::Window).lightness() < kDarkWindowLightness
             ? core::Appearance::dark
             : core::Appearance::light;
}

Theme::Theme(QPalette startup_palette, std::function<void(const QPalette&)> apply,
             QObject* parent)
    : QObject(parent),
      startup_(std::move(startup_palette)),
      apply_(std::move(apply)),
      appearance_(appearance_of(startup_)) {}

Theme* Theme::for_application(QApplication& app) {
  // Parented to the application, which deletes it.
  return new Theme(QApplication::palette(), [](const QPalette& p) { QApplication::setPalette(p); },
                   &app);
}

void Theme::set_mode(AppearanceMode mode) {
  mode_ = mode;
  const core::Appearance next = mode == AppearanceMode::dark    ? core::Appearance::dark
                                : mode == AppearanceMode::light ? core::Appearance::light
                                                                : appearance_of(startup_);
  // Applied on every call; only the signal depends on the appearance changing.
  apply_(palette_for(next));
  if (next == appearance_) return;
  appearance_ = next;
  emit appearanceChanged(next);
}

}  // namespace tonvel_design::widgets
