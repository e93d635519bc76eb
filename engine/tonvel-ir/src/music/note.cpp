/*
 * Gives a bend curve value semantics. Its points sit behind a pointer to a const vector, and that
 * pointer is allocated only when there are points. Copies are deep, and equality compares the
 * points in order. Also names each articulation for documents.
 */
#include "tonvel_ir/music/note.hpp"

#include <algorithm>
#include <utility>

#include "tonvel_base/fault.hpp"

namespace tonvel_ir::music {

BendCurve::BendCurve(std::vector<BendPoint> points) {
  // Empty input leaves points_ null, so a curve without bends holds no vector.
  if (!points.empty()) points_ = std::make_unique<const std::vector<BendPoint>>(std::move(points));
}

BendCurve::BendCurve(const BendCurve& other) {
  // The copy gets its own vector; copying a curve with no points leaves the pointer null.
  if (other.points_) points_ = std::make_unique<const std::vector<BendPoint>>(*other.points_);
}

BendCurve& BendCurve::operator=(const BendCurve& other) {
  // Makes a full copy first and then assigns that temporary to *this; self-assignment does
  // nothing.
  if (this != &other) *this = BendCurve(other);
  return *this;
}

bool BendCurve::operator==(const BendCurve& other) const {
  // Compares point by point; curves of different lengths are never equal.
  return std::equal(begin(), end(), other.begin(), other.end());
}

// Gives the document name of an articulation, faulting on a value that no case names.
std::string_view articulation_name(Articulation articulation) {
  switch (articulation) {
    case Articulation::Normal: return "normal";
    case Articulation::Legato: return "legato";
    case Articulation::Staccato: return "staccato";
    case Articulation::Staccatissimo: return "staccatissimo";
    case Articulation::Tenuto: return "tenuto";
    case Articulation::Marcato: return "marcato";
    case Articulation::Accent: return "accent";
    case Articulation::Pizzicato: return "pizzicato";
    case Articulation::Tremolo: return "tremolo";
  }
  tonvel_base::internal_fault("unknown articulation");
}

}  // namespace tonvel_ir::music
