#pragma once
// The console's list rows. The list model holds the studio edits the last
// compile skipped, then the diagnostics, in the document model's order; a
// diagnostic row is identified by the diagnostic's id, a conflict row cannot
// be selected. `DiagnosticRow` draws a row: the severity symbol, the message
// with the compiler's suggestion under it, a button applying the proposed
// fix (only when the diagnostic's file is a source of the project), the
// code and the location. Every text is drawn as plain text. The row never
// selects or reveals anything; pressing its fix button asks the document
// model to apply the fix, which checks that it still fits.

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <string>
#include <vector>

#include "tonvel_bridge/compile_result.hpp"
#include "tonvel_ui/core/file_names.hpp"

namespace tonvel_ui::models {
class DocumentProject;
class SourceEdits;
}  // namespace tonvel_ui::models

namespace tonvel_ui::views {

class DiagnosticListModel final : public QAbstractListModel {
  Q_OBJECT

 public:
  // The row's diagnostic id (none for a conflict row).
  static constexpr int kIdRole = Qt::UserRole + 1;

  using QAbstractListModel::QAbstractListModel;

  // Replaces every row; locations name files by their shown names.
  void refill(std::vector<tonvel_bridge::OverrideConflict> conflicts,
              std::vector<tonvel_bridge::TonvelDiagnostic> diagnostics, core::ShownSourceNames names = {});

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // The diagnostic of a row; null for a conflict row or an invalid index.
  const tonvel_bridge::TonvelDiagnostic* diagnostic(const QModelIndex& index) const;
  const tonvel_bridge::OverrideConflict* conflict(const QModelIndex& index) const;
  // The row of the first diagnostic with that id, or -1.
  int row_of(const std::string& id) const;
  // "scales.tonvel:4:9" for a diagnostic's row, empty for any other.
  QString location(const QModelIndex& index) const;

 private:
  std::vector<tonvel_bridge::OverrideConflict> conflicts_;
  std::vector<tonvel_bridge::TonvelDiagnostic> diagnostics_;
  core::ShownSourceNames names_;
};

class DiagnosticRow final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  DiagnosticRow(const models::DocumentProject& project, models::SourceEdits& sources, QObject* parent = nullptr);

  // Whether a diagnostic's row offers its fix: it has one, and its file is
  // one of the project's sources.
  bool offers_fix(const tonvel_bridge::TonvelDiagnostic& diagnostic) const;
  // Where a row's fix button lies, in the list's viewport; empty when the
  // row offers none.
  QRect fix_button_rect(const QRect& row, const QModelIndex& index) const;
  // What the fix button does: asks the document model to apply the row's
  // fix to its file (nothing for a row without one). A click then reveals
  // the fixed place, which takes the focus into the editor there; the keys
  // stay in the list to go on to the next row.
  enum class FixBy { click, keys };
  void apply_fix(const QModelIndex& index, FixBy by = FixBy::click) const;
  // The title of the fix a row offers; empty when it offers none.
  QString fix_title(const QModelIndex& index) const;
  // The face of the fix buttons.
  static const QFont& fix_font();

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  const models::DocumentProject& project_;
  models::SourceEdits& sources_;
};

}  // namespace tonvel_ui::views
