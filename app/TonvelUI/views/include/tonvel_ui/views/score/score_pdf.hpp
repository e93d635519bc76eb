#pragma once
// The score as a vector PDF: one page per laid-out page, each the paper's
// size at 72 dots per inch with no margins, drawn from the same display
// lists as the screen in black ink on an unfilled page, with the score's
// title and the creator "ZUPH Tonvel" in the document information. An empty
// answer means the PDF could not be made.

#include <string>

#include "tonvel_ui/core/score/score_renderer.hpp"

namespace tonvel_ui::views {

std::string score_pdf_data(const core::score::ScoreRenderer& renderer);

}  // namespace tonvel_ui::views
