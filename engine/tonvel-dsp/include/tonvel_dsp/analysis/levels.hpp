#pragma once
// Old include path, kept while callers move to the area folder.

#include "tonvel_dsp/analysis/meters/levels.hpp"
