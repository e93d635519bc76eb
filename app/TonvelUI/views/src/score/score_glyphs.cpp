/*
 * Builds a check for whether a 48-pixel raw font of one named family can draw a given character.
 * When the system substitutes another family, the check answers false for every character.
 */
#include "tonvel_ui/views/score/score_glyphs.hpp"

#include <QFont>
#include <QFontInfo>
#include <QRawFont>

namespace tonvel_ui::views {

core::score::GlyphCheck music_symbol_glyphs() {
  QFont font(QStringLiteral("FreeSerif"));
  font.setPixelSize(48);
  const bool present = QFontInfo(font).family() == QStringLiteral("FreeSerif");
  QRawFont raw = present ? QRawFont::fromFont(font) : QRawFont();
  return [present, raw](char32_t c) { return present && raw.isValid() && raw.supportsCharacter(static_cast<uint>(c)); };
}

}  // namespace tonvel_ui::views
