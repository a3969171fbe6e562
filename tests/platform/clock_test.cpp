// The program's date and time: the source's once it has one, else the system's.
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <optional>

using namespace talmir::platform;

namespace {

std::optional<LocalDateTime> sourceTime;
std::optional<LocalDateTime> fromSource() { return sourceTime; }

}  // namespace

TEST(ProgramDateTime, FollowsTheSourceOnceItAnswers) {
  const int year = localDateTime().year;
  EXPECT_EQ(programDateTime().year, year);  // no source
  setDateTimeSource(fromSource);
  sourceTime.reset();
  EXPECT_EQ(programDateTime().year, year);  // a source with no reading yet
  sourceTime = localDateTimeFromEpoch(0);
  sourceTime->year = 1999;
  EXPECT_EQ(programDateTime().year, 1999);
  setDateTimeSource(nullptr);
  EXPECT_EQ(programDateTime().year, year);
}
