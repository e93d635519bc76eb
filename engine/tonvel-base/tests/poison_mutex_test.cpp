/*
 * Checks that PoisonMutex locks report broken() only after an exception has escaped a scope
 * holding a Lock.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "tonvel_base/poison_mutex.hpp"

namespace {

TEST(PoisonMutex, AFaultWhileHeldBreaksTheLock) {
  tonvel_base::PoisonMutex m;
  EXPECT_FALSE(m.lock().broken());
  try {
    tonvel_base::PoisonMutex::Lock lock = m.lock();
    throw std::runtime_error("fault");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(m.lock().broken());
}

}  // namespace
