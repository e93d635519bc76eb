/*
 * Stacks the notation limits as a column of word-wrapping labels: a title and an explanation, then
 * a heading in the ok colour over bulleted handled items, then a heading in the warning colour
 * over bulleted unhandled items. All texts come from the score workspace text tables, and the
 * widget keeps no state after construction.
 */
#include "tonvel_ui/views/score/score_limits_view.hpp"

#include <QVBoxLayout>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/core/score/score_workspace_texts.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/lab_text.hpp"

namespace tonvel_ui::views {

namespace score = core::score;

ScoreLimitsView::ScoreLimitsView(QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(tw::to_px(td::metrics::gap));
  // Each call appends one label to the column, so the order of the calls below is the order on
  // screen.
  auto wrapped = [&](const QString& text, const td::FontSpec& font, td::ColorToken colour) {
    auto* label = new TokenLabel(text, font, colour, this);
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(label);
  };
  wrapped(score::kLimitsTitle, td::fonts::title, td::ColorToken::text);
  wrapped(score::kLimitsText, td::fonts::body, td::ColorToken::textSecondary);
  wrapped(score::kHandledHeading, td::fonts::label, td::ColorToken::ok);
  for (const char* text : score::kHandled) {
    wrapped(QString::fromStdString(score::bullet(text)), td::fonts::detail, td::ColorToken::text);
  }
  wrapped(score::kNotHandledHeading, td::fonts::label, td::ColorToken::warning);
  for (const char* text : score::kNotHandled) {
    wrapped(QString::fromStdString(score::bullet(text)), td::fonts::detail, td::ColorToken::text);
  }
}

}  // namespace tonvel_ui::views
