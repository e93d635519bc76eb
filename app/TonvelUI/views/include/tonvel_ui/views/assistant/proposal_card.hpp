#pragma once
// One whole-file change the assistant proposes: the file's name (a lone
// file's by the name it was opened under) and the decision taken, or
// "Undone" once the user's undo took an accepted change back, the summary, the first compile error, the line counts
// (with a warning when the new text is less than half as long), the line
// diff (at most 200 rows, selectable), and while it waits the Accept and
// Reject buttons, which hand the decision to the agent. Drawn from the
// proposal value it is given; the workspace draws a new card when the
// agent records a decision. Outside text is always shown as plain text.

#include <QFrame>
#include <vector>

#include "tonvel_ui/core/assistant/assistant_records.hpp"
#include "tonvel_ui/core/assistant/line_diff.hpp"
#include "tonvel_ui/core/file_names.hpp"

class QPushButton;
class QTextEdit;

namespace tonvel_ui::models {
class AssistantAgent;
}

namespace tonvel_ui::views {

class ProposalCard : public QFrame {
  Q_OBJECT

 public:
  // `lines` is the proposal's diff (computed once per proposal by the
  // workspace); `names` shows the document's paths; the agent outlives the
  // card.
  ProposalCard(const core::PatchProposal& proposal, const std::vector<core::DiffLine>& lines,
               const core::ShownSourceNames& names, models::AssistantAgent& agent, QWidget* parent = nullptr);

  QPushButton* accept_button() const { return accept_; }
  QPushButton* reject_button() const { return reject_; }
  QTextEdit* diff_view() const { return diff_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void fill_diff();

  std::vector<core::DiffRow> rows_;
  QTextEdit* diff_ = nullptr;
  QPushButton* accept_ = nullptr;
  QPushButton* reject_ = nullptr;
};

}  // namespace tonvel_ui::views
