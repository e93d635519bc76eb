#pragma once
#include "tonvel_ir/diag/diagnostic.hpp"
#include "tonvel_ir/diag/line_index.hpp"
#include "tonvel_ir/diag/span.hpp"
