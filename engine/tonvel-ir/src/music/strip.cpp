/*
 * Names each automation curve shape for documents, faulting on a value that no case names.
 */
#include "tonvel_ir/music/strip.hpp"

#include "tonvel_base/fault.hpp"

namespace tonvel_ir::music {

std::string_view curve_name(Curve curve) {
  switch (curve) {
    case Curve::Step: return "step";
    case Curve::Linear: return "linear";
    case Curve::Exponential: return "exponential";
  }
  tonvel_base::internal_fault("unknown curve");
}

}  // namespace tonvel_ir::music
