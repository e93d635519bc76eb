#pragma once
// The look-ahead limiter core now lives with the dynamics effects; this
// header keeps the old include path working.

#include "tonvel_dsp/effects/dynamics/limiter_core.hpp"
