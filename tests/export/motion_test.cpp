#include <gtest/gtest.h>

#include "export/motion_fit.h"

namespace davrinex::exporter {
namespace {

TEST(ParabolicPeak, FindsTheVertex) { EXPECT_NEAR(parabolic_peak(1, 2, 1), 0, 1e-12); }

}  // namespace
}  // namespace davrinex::exporter
