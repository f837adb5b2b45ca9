// Tests of the segment from a point to the circle along the ray from its centre.
#include "geometry/ray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/graph.h"

namespace twosets {
namespace {

class LineRecorder : public GraphObserver {
 public:
  LineRecorder() { SetGraphObserver(this); }
  ~LineRecorder() override { SetGraphObserver(nullptr); }
  void Called(const GraphCall& call) override {
    if (call.op == GraphOp::kLine) lines.push_back(FormatCall(call));
  }
  std::vector<std::string> lines;
};

struct RayCase {
  PointRec pt, center;
  int32_t radius;
  const char* line;
};
const RayCase kRays[] = {
    {{420, 240}, {320, 240}, 100, "Line(420, 240, 420, 240)"},  // on the circle: a dot
    {{520, 240}, {320, 240}, 100, "Line(520, 240, 420, 240)"},
    {{100, 100}, {320, 240}, 100, "Line(100, 100, 236, 187)"},
    {{330, 250}, {320, 240}, 100, "Line(330, 250, 391, 311)"},
    {{321, 241}, {320, 240}, 100, "Line(321, 241, 420, 340)"},  // D = 1 throws the end far out
    {{0, 0}, {320, 240}, 0, "Line(0, 0, 320, 240)"},
    {{250, 200}, {320, 240}, 80, "Line(250, 200, 250, 200)"},  // truncated D = 80 = Radius
    {{400, 300}, {320, 240}, 50, "Line(400, 300, 360, 270)"},
};

TEST(DrawRayToCircle, DrawsFromThePointToTheCircle) {
  for (const RayCase& c : kRays) {
    SCOPED_TRACE(testing::Message() << c.pt << " " << c.center << " r " << c.radius);
    LineRecorder recorder;
    DrawRayToCircle(c.pt, c.center, c.radius);
    EXPECT_EQ(recorder.lines, std::vector<std::string>{c.line});
  }
}

TEST(DrawRayToCircle, DrawsNothingForAPointOnTheCentre) {
  LineRecorder recorder;
  DrawRayToCircle({200, 200}, {200, 200}, 141);
  DrawRayToCircle({77, 66}, {77, 66}, 0);
  EXPECT_TRUE(recorder.lines.empty());
}

}  // namespace
}  // namespace twosets
