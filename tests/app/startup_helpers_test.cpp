#include <gtest/gtest.h>

#include "app/startup.h"

using namespace talmir;

TEST(StartupHelpers, OutboundParent) {
  EXPECT_EQ(app::outboundParentOf("/mail/out/"), "/mail/");
  EXPECT_EQ(app::outboundParentOf("/out/"), "/");
  EXPECT_EQ(app::outboundParentOf("out/"), "out/");
}

TEST(StartupHelpers, CommandLineTextIsCut) {
  EXPECT_EQ(app::commandLineLogText({"MACRO", "nightly"}), "-CMDLINE = MACRO nightly ");
  std::string longArgument(1000, 'x');
  EXPECT_EQ(app::commandLineLogText({longArgument}).size(), 399u);
}
