/*
 * Reports internal faults by throwing InternalFault with the message.
 */
#include "tonvel_ir/util/fault.hpp"

namespace tonvel_ir::util {

void internal_fault(const std::string& what) { throw InternalFault(what); }

}  // namespace tonvel_ir::util
