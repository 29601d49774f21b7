// A test whose suite could not be set up fails. Google Test skips every test
// of a suite whose SetUpTestSuite failed and prints "[  SKIPPED ]" for each,
// which CTest (gtest_discover_tests) counts as a skip, not a failure: a
// database or web server that did not come up would pass unseen. This
// listener, linked into every test program, turns each such skip into a
// failure of the test itself.
#include <gtest/gtest.h>

namespace {

class SinOmisiones : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    const ::testing::TestSuite* suite =
        ::testing::UnitTest::GetInstance()->current_test_suite();
    if (suite != nullptr && suite->ad_hoc_test_result().Failed())
      ADD_FAILURE() << "the test suite's set-up failed (see above)";
  }
};

const bool kInstalado = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new SinOmisiones);
  return true;
}();

}  // namespace
