/*
 * Reports internal errors by throwing InternalFault with the message.
 */
#include "tonvel_base/fault.hpp"

namespace tonvel_base {

void internal_fault(const std::string& what) { throw InternalFault(what); }

}  // namespace tonvel_base
