// twosets-replay-bench: twosets-replay on a 100 + 100 session, start to exit, against the floor of
// its outputs: the same five PNGs compressed and written once each by libpng, nothing else.
#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "files/indexed_png.h"
#include "harness/child.h"
#include "platform/video_memory.h"

namespace twosets::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Runs the given replay program several times on a generated session, timing each run from before
// the spawn until its exit is seen. The pictures left by the last run are decoded and written
// again through libpng, with and without syncing, as two baselines. A table on standard output
// gives the times and the ratios of the medians. The files live in one temporary folder, removed
// at the end and on the error returns after its creation.
constexpr const char* kScreens[] = {"entry", "circle", "nearest", "farthest", "centroids"};

double MsSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Takes a copy, so sorting leaves the caller's series in run order. An even count averages the
// middle two: 4, 1, 3, 2 gives 2.5. v must not be empty, which Main ensures by making at least one
// run.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Two full sets of a fixed scatter (a set of 100 ends itself), then the four screens.
std::string FullSession() {
  std::string script;
  uint32_t s = 1;
  for (int k = 0; k < 200; ++k) {
    s = s * 1664525u + 1013904223u;
    // x falls in 30 to 610, and y below in 30 to 450.
    const int x = 30 + static_cast<int>((s >> 8) % 581);
    s = s * 1664525u + 1013904223u;
    const int y = 30 + static_cast<int>((s >> 8) % 421);
    script += "click " + std::to_string(x) + " " + std::to_string(y) + "\n";
  }
  script += "enter\nenter\nenter\nenter\n";
  return script;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

int Main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s TWOSETS-REPLAY [RUNS]\n", argv[0]);
    return 2;
  }
  const std::string replay = argv[1];
  const int runs = argc > 2 ? std::max(1, std::stoi(argv[2])) : 7;
  // mkdtemp writes the unique name over the X's, so this must be a writable array.
  char folder[] = "/tmp/twosets-replay-bench.XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  const fs::path work = folder;
  const fs::path script = work / "session.txt";
  // The temporary stream closes at the end of this statement, so the script is complete before a
  // child reads it.
  std::ofstream(script) << FullSession();
  const fs::path out = work / "out";

  std::vector<double> replayMs;
  for (int r = 0; r < runs; ++r) {
    const auto t0 = Clock::now();
    e2e::ChildOptions options;
    options.argv = {replay, script.string(), "--out", out.string()};
    e2e::Child child(options);
    const std::optional<int> code = child.WaitExit(e2e::Ms(60000));
    replayMs.push_back(MsSince(t0));
    // An empty code, when no exit was seen within 60 seconds, also compares unequal to 0 and
    // counts as a failure.
    if (code != 0) {
      std::fprintf(stderr, "%s ended with %s: %s\n", replay.c_str(), child.Describe().c_str(),
                   child.Stderr().c_str());
      fs::remove_all(work);
      return 1;
    }
  }

  // The floor: the replay's own pictures, each compressed and written once by libpng.
  std::vector<IndexedImage> images;
  for (const char* name : kScreens) {
    IndexedImage image;
    image.palette.assign(kPalette.begin(), kPalette.end());
    std::string error;
    if (!DecodeIndexedPng(ReadFile(out / (std::string(name) + ".png")), image, error)) {
      std::fprintf(stderr, "%s.png: %s\n", name, error.c_str());
      fs::remove_all(work);
      return 1;
    }
    images.push_back(std::move(image));
  }
  std::vector<uint8_t> palette;
  for (const uint32_t c : kPalette) {
    // Splits 0xRRGGBB into the red, green, blue byte order that PNG_FORMAT_RGB_COLORMAP expects:
    // 0xAA00AA becomes AA, 00, AA.
    palette.insert(palette.end(), {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                                   static_cast<uint8_t>(c)});
  }
  // Each once as libpng writes a file, and once more flushed to disk as the replay's outputs are
  // (all or nothing: each file and the folder synced before and after the renames).
  std::vector<double> floorMs;
  std::vector<double> flushedMs;
  for (int r = 0; r < runs; ++r) {
    // Alternating the two kinds within a run exposes both to the same drift in machine load. The
    // second pass overwrites the first one's files.
    for (const bool flushed : {false, true}) {
      const auto t0 = Clock::now();
      for (size_t i = 0; i < images.size(); ++i) {
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        png.width = kScreenWidth;
        png.height = kScreenHeight;
        png.format = PNG_FORMAT_RGB_COLORMAP;
        png.colormap_entries = 16;
        const std::string file = (work / (std::string(kScreens[i]) + ".floor.png")).string();
        // A zero stride means rows packed at the image width.
        if (png_image_write_to_file(&png, file.c_str(), 0, images[i].indices.data(), 0,
                                    palette.data()) == 0) {
          std::fprintf(stderr, "%s: %s\n", file.c_str(), png.message);
          fs::remove_all(work);
          return 1;
        }
        if (flushed) {
          // libpng has closed the file by now, but fsync on a new descriptor still flushes the
          // file's data.
          const int fd = open(file.c_str(), O_RDONLY);
          if (fd >= 0) {
            fsync(fd);
            close(fd);
          }
        }
      }
      if (flushed) {
        // Syncing the folder makes its new entries durable, which syncing the files alone need not
        // do.
        const int fd = open(work.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd >= 0) {
          fsync(fd);
          close(fd);
        }
      }
      (flushed ? flushedMs : floorMs).push_back(MsSince(t0));
    }
  }
  fs::remove_all(work);

  const auto row = [](const char* figure, const std::vector<double>& v) {
    std::printf("| %s | %.1f | %.1f | %.1f |\n", figure, Median(v),
                *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
  };
  std::printf("\n100 + 100 session, %d runs, median (min-max)\n\n", runs);
  std::printf("| figure | median | min | max |\n|---|---|---|---|\n");
  row("twosets-replay, start to exit, ms", replayMs);
  row("the five PNGs written once by libpng, ms", floorMs);
  row("the same, each file and the folder flushed to disk, ms", flushedMs);
  std::printf("| replay / written once | %.2f | | |\n", Median(replayMs) / Median(floorMs));
  std::printf("| replay / written once and flushed | %.2f | | |\n",
              Median(replayMs) / Median(flushedMs));
  return 0;
}

}  // namespace
}  // namespace twosets::bench

int main(int argc, char** argv) { return twosets::bench::Main(argc, argv); }
