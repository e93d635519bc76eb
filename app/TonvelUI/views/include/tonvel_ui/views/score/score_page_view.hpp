#pragma once
// One engraved page of the score at a zoom: it replays the page's display
// list, scaled, and turns clicks into notes: a click selects the note under
// it (or clears the selection), a double click asks to show the note's code.
// It keeps its inputs and the list they make, and repaints only when the
// inputs change, so a playback tick repaints only the pages that gain or
// lose the highlighted measure.

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "tonvel_design/widgets/accessible_value.hpp"
#include "tonvel_ui/core/score/score_renderer.hpp"

namespace tonvel_ui::views {

class ScorePageView : public QWidget, public tonvel_design::widgets::AccessibleValue {
  Q_OBJECT

 public:
  // What a page shows. Score and layout are immutable and shared; the same
  // objects are the same inputs.
  struct Inputs {
    std::shared_ptr<const core::score::ScoreDocument> score;
    std::shared_ptr<const core::score::ScoreLayout> layout;
    std::size_t page = 0;
    double zoom = 1;
    std::optional<std::size_t> current_measure;
    std::optional<std::uint64_t> selected;

    bool operator==(const Inputs&) const = default;
  };
  using NoteCallback = std::function<void(std::optional<std::uint64_t>)>;

  ScorePageView(core::score::GlyphCheck glyphs, NoteCallback on_select, NoteCallback on_reveal,
                QWidget* parent = nullptr);

  // Takes new inputs: resizes to the paper at the zoom and repaints, unless
  // they equal the current ones.
  void set_inputs(Inputs inputs);
  const Inputs& inputs() const { return inputs_; }

  // The note under a point of this widget (page points × zoom).
  std::optional<std::uint64_t> hit(QPointF point) const;
  // How many times the page was drawn anew (for tests of repaints).
  int lists_made() const { return lists_made_; }

  QString accessible_value() const override { return description_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  core::score::GlyphCheck glyphs_;
  NoteCallback on_select_;
  NoteCallback on_reveal_;
  Inputs inputs_;
  // The page's list for the current inputs, made at the first paint after
  // they change.
  std::optional<tonvel_design::core::DisplayList> list_;
  int lists_made_ = 0;
  QString description_;
};

}  // namespace tonvel_ui::views
