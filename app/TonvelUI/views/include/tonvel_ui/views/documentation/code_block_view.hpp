#pragma once
// One fenced code block of a manual page. A block tagged as an example is
// coloured by the engine's highlighter in the "Aurora" theme and has a
// toolbar (Run, Listen for a playable tag, Open, a busy mark and the kind
// of example), the waveform of its last render with a playhead while it
// plays, the line about that render, and the result of its last run with
// its diagnostics. A block without a tag is a plain monospaced listing.
// Everything shown beyond the code is read from the chapter's shared runner
// under the block's index; the buttons only ask the runner.

#include <QFrame>
#include <QPointer>
#include <filesystem>
#include <optional>
#include <string>

#include "tonvel_ui/core/manual/doc_code_tag.hpp"

class QToolButton;
class QVBoxLayout;
class QWidget;

namespace tonvel_ui::models {
class DocRunner;
}

namespace tonvel_ui::views {

class DocCodeListing;
class TokenLabel;
class WaveformView;

class CodeBlockView : public QFrame {
  Q_OBJECT

 public:
  CodeBlockView(int index, const std::string& info, const std::string& text, double size, models::DocRunner& runner,
                std::string title, std::filesystem::path open_folder, QWidget* parent = nullptr);

  const std::optional<core::DocCodeTag>& tag() const { return tag_; }
  // None without a tag.
  QToolButton* run_button() const { return run_; }
  QToolButton* listen_button() const { return listen_; }
  QToolButton* open_button() const { return open_; }

  // The kind of example the toolbar names: "Complete program", "Module a.b"…
  static QString label(const core::DocCodeTag& tag);

 protected:
  void paintEvent(QPaintEvent*) override;
  void changeEvent(QEvent* event) override;

 private:
  void build_code();
  void refresh();
  void refresh_strip();
  void refresh_result();

  int index_;
  std::string text_;
  double size_;
  models::DocRunner& runner_;
  std::string title_;
  std::filesystem::path open_folder_;
  std::optional<core::DocCodeTag> tag_;
  DocCodeListing* code_ = nullptr;
  QToolButton* run_ = nullptr;
  QToolButton* listen_ = nullptr;
  QToolButton* open_ = nullptr;
  QWidget* busy_ = nullptr;
  QWidget* strip_ = nullptr;
  WaveformView* waveform_ = nullptr;
  QWidget* playhead_ = nullptr;
  TokenLabel* render_info_ = nullptr;
  QWidget* result_ = nullptr;
  QVBoxLayout* column_ = nullptr;
};

}  // namespace tonvel_ui::views
