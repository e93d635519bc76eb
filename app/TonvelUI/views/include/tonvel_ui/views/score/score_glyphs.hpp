#pragma once
// Whether this machine's music-symbol face (FreeSerif) holds a character,
// for the score's clefs: fontconfig always substitutes some face for a
// missing family, so the face is taken only when it is really FreeSerif and
// its own glyph table has the character.

#include "tonvel_ui/core/score/score_renderer.hpp"

namespace tonvel_ui::views {

core::score::GlyphCheck music_symbol_glyphs();

}  // namespace tonvel_ui::views
