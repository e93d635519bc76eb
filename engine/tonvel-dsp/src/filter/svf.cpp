/*
 * The constructor calls set with the lower of 1000 and 0.49 × the rate.
 */
#include "tonvel_dsp/filter/svf.hpp"

#include <cmath>

namespace tonvel_dsp::filter {

Svf::Svf(float rate) : sample_rate(rate) { set(std::fmin(0.49f * rate, 1000.0f), 1.4144272f); }

}  // namespace tonvel_dsp::filter
