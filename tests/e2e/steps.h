// What the end-to-end tests share beside the session: the test's own folder name, the common way
// to the circle screen, and what a sharp picture is.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "session.h"

namespace twosets::e2e {

// "Suite.Test", one folder of pictures per test; a parameterised name's slashes become dashes.
inline std::string TestName() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name) {
    if (c == '/') c = '-';
  }
  return name;
}

// Waits until the program's standard error holds `count` lines that begin with prefix; returns
// what follows the prefix on each.
inline std::vector<std::string> WaitForLines(Session& s, const std::string& prefix, size_t count) {
  std::vector<std::string> found;
  WaitUntil(
      [&] {
        found.clear();
        std::istringstream lines(s.Program().Stderr());
        std::string line;
        while (std::getline(lines, line)) {
          if (line.starts_with(prefix)) found.push_back(line.substr(prefix.size()));
        }
        return found.size() >= count;
      },
      kPatience);
  return found;
}

// Two small sets, each ended with a right click; leaves the program at the circle screen.
inline void EnterTwoSets(Session& s) {
  s.Click(120, 110);
  s.Click(260, 200);
  s.RightClick();
  s.Click(420, 330);
  s.Click(330, 400);
  s.RightClick();
}

// A window that shows the screen at a fit (neither a whole number of times nor 1:1) is sharp when
// every window pixel that lies within one screen pixel has exactly that pixel's colour, and the
// others (the blocks' edges) lie, channel by channel, between the colours of the screen pixels
// they cover.
inline void ExpectSharpFit(const RgbImage& window, const RgbImage& screen) {
  const int w = window.width;
  const int h = window.height;
  int solid = 0;
  for (int y = 0; y < h; ++y) {
    const int sy0 = y * screen.height / h;
    const int sy1 = ((y + 1) * screen.height - 1) / h;
    for (int x = 0; x < w; ++x) {
      const int sx0 = x * screen.width / w;
      const int sx1 = ((x + 1) * screen.width - 1) / w;
      const uint32_t seen = window.At(x, y);
      if (sx0 == sx1 && sy0 == sy1) {
        ++solid;
        ASSERT_EQ(seen, screen.At(sx0, sy0)) << "a block's inside at " << x << "," << y;
        continue;
      }
      for (int shift : {0, 8, 16}) {
        const int c = static_cast<int>((seen >> shift) & 0xFF);
        int low = 255;
        int high = 0;
        for (int sy = sy0; sy <= sy1; ++sy) {
          for (int sx = sx0; sx <= sx1; ++sx) {
            const int v = static_cast<int>((screen.At(sx, sy) >> shift) & 0xFF);
            low = std::min(low, v);
            high = std::max(high, v);
          }
        }
        ASSERT_TRUE(c >= low && c <= high) << "a blend out of its neighbours at " << x << "," << y;
      }
    }
  }
  EXPECT_GT(solid, w * h / 10);
}

}  // namespace twosets::e2e
