/*
 * Starts a test with a reset engine clock and an empty log, then resets the clock afterwards.
 */
#include "test_support/frame_test.h"

#include "engine/log.h"

namespace test_support {

FrameTest::FrameTest(double frameSeconds, Assets assets) : data(assets), frameSeconds_(frameSeconds) {
    engine::Time::Reset();
    engine::Log::ClearEntries();
}

FrameTest::~FrameTest() { engine::Time::Reset(); }

}  // namespace test_support
