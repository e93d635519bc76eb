#pragma once
// What the score handles and what it does not, for the workspace's limits
// popover: a title, a paragraph, and two lists of bullet rows.

#include <QWidget>

namespace tonvel_ui::views {

class ScoreLimitsView : public QWidget {
  Q_OBJECT

 public:
  explicit ScoreLimitsView(QWidget* parent = nullptr);
};

}  // namespace tonvel_ui::views
