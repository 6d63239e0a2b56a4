#include <gtest/gtest.h>

#include "app/VarnelApplication.h"
#include "support/TestEnvironment.h"

int main(int argc, char** argv) {
  // gtest_discover_tests runs this binary at build time without the test
  // environment, so choose the headless platform here when none is given.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  VarnelApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new TestEnvironment);
  return RUN_ALL_TESTS();
}
