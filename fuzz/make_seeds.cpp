// Writes the seed corpus of both fuzz targets: known point sets and degenerate sessions for the
// action target, good and malformed scripts for the script target.
//   fuzz_seeds CORPUS_DIR   writes CORPUS_DIR/actions/*.bin and CORPUS_DIR/script/*.txt
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/action_decoder.h"

namespace twosets {
namespace {

namespace fs = std::filesystem;
using Points = std::vector<std::pair<int, int>>;
using Bytes = std::vector<uint8_t>;

// Free-action bytes, as the decoder reads them.
constexpr uint8_t kEnter = static_cast<uint8_t>(FreeOp::kEnter0);
// With this tail a session can get as far as exit code 0, for which CheckEnd demands at least four
// Enters. Tails with fewer Enters are for seeds that end some other way. The value of kEnter0 is
// 0, so the tail is four zero bytes.
const Bytes kFourEnters = {kEnter, kEnter, kEnter, kEnter};

// A string literal with its NUL bytes kept.
template <size_t N>
std::string Literal(const char (&literal)[N]) {
  // N counts the terminating NUL as well, hence N - 1. Passing the length keeps what follows an
  // inner NUL; the constructor that takes only a pointer would stop there and cut the
  // control_bytes seed after its first line's "2".
  return std::string(literal, N - 1);
}

// Replaces any file already at the path, and ends the whole program with 1 on failure, so callers
// have no result to check. Binary mode matters for the script seeds too: newline translation on
// some platforms would alter the CR and LF bytes they are there to test.
void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  // A failed open already leaves the stream in a failed state and turns the insertion into a
  // no-op, so this one test covers both steps.
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

void WriteBytes(const fs::path& path, const Bytes& bytes) {
  Write(path, std::string(bytes.begin(), bytes.end()));
}

// Complete only for actions without operands. A kWait, kMove, kHold or kBoth needs its operand
// bytes joined after it, or the decoder would take the bytes that follow as its operands.
Bytes Op(FreeOp op) { return {static_cast<uint8_t>(op)}; }
// A braced part is a list of byte values, not a size: {3} is the single byte 3, and {kEnter,
// kEnter} is two Enters. The order of the parts is the order in which the decoder reads them.
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}
// Builds the op byte, the length and the characters, stored as offsets from the space: "abc"
// becomes 4, 3, 65, 66, 67. The text must be printable ASCII and at most 255 characters long,
// since the length has one byte; a longer text would wrap it and leave the remaining characters to
// be read as actions.
Bytes TypeOp(const std::string& text) {
  Bytes bytes = {static_cast<uint8_t>(FreeOp::kType), static_cast<uint8_t>(text.size())};
  for (const char ch : text) bytes.push_back(static_cast<uint8_t>(ch - ' '));
  return bytes;
}

// A session of explicit sets, checked to decode into exactly those clicks.
Bytes Sets(const Points& a, const Points& b, const Bytes& tail) {
  // Decoding the bytes again at once ties the encoder, the decoder and these seeds together: a
  // change to the layout on one side only stops the seed program instead of filling the corpus
  // with other sessions than the names promise. Only the clicks and the two right clicks are
  // compared, not the tail.
  const Bytes bytes = EncodeExplicitSets(a, b, tail);
  const UserSession session = DecodeSession(bytes.data(), bytes.size());
  size_t next = 0;
  for (const Points* set : {&a, &b}) {
    for (const auto& [x, y] : *set) {
      // The index runs on across both sets, because the session is one flat list. If the session
      // is too short, at() throws, and as nothing here catches that, the program ends.
      const UserAction& action = session.actions.at(next++);
      if (action.verb != UserVerb::kClick || action.x != x || action.y != y) {
        std::fprintf(stderr, "the explicit sets do not decode as written\n");
        std::exit(1);
      }
    }
    // An empty set still takes up this one action. For first_set_empty the list is a right click,
    // the click at (200, 200), then another right click.
    if (session.actions.at(next++).verb != UserVerb::kRightClick) std::exit(1);
  }
  return bytes;
}

// Fills rows of ten from left to right, then moves down by one step. Grid(120, 35, 35, 30) has
// twelve rows, with x from 35 to 305 and y from 35 to 365. A count of 100 matches kPointsPerSet in
// the watched run; 120 is the most that the decoder's count byte can plan.
Points Grid(int count, int x0, int y0, int step) {
  Points points;
  for (int i = 0; i < count; ++i) points.push_back({x0 + (i % 10) * step, y0 + (i / 10) * step});
  return points;
}

// A set in one of the decoder's shapes: count, shape, its operands, then per click a style byte
// and what the shape reads for that click.
Bytes ShapedSet(int count, Shape shape, Bytes shapeOperands,
                const std::function<Bytes(int)>& perClick, uint8_t end = 0) {
  // Gives one set only, without the options byte, so callers put {0} ahead of the first set. The
  // count must stay within 0 to 120: the decoder takes the byte modulo 121, and a larger one would
  // plan fewer clicks than are written here, leaving the rest to be read as something else.
  Bytes bytes = {static_cast<uint8_t>(count), static_cast<uint8_t>(shape)};
  bytes.insert(bytes.end(), shapeOperands.begin(), shapeOperands.end());
  for (int i = 0; i < count; ++i) {
    // Style 0 lies below kStyleHoldFrom, so it is a plain click with no extras, and the point's
    // operands follow directly.
    bytes.push_back(0);
    const Bytes operands = perClick(i);
    bytes.insert(bytes.end(), operands.begin(), operands.end());
  }
  // The default of 0 is in the range 0 to 3, which ends the set with a right click.
  bytes.push_back(end);
  return bytes;
}
// For clicks that follow from the base point or from earlier points, and so read no bytes beyond
// the style byte.
Bytes Nothing(int) { return {}; }
// A coordinate inside the pointer window: selector 0 and a word.
Bytes Inside(int offset) {
  // The word is little-endian: Inside(400) gives 0, 144, 1. The offset counts from 30, so
  // Inside(290) and Inside(210) make the base point (320, 240) of the mirrored shape. It must lie
  // in 0 to 65535 to fit the two bytes.
  return {0, static_cast<uint8_t>(offset & 0xFF), static_cast<uint8_t>(offset >> 8)};
}

// The whole table is built before the first file is written, so a set that fails its check in Sets
// leaves the action seeds on disk as they were.
void WriteActionSeeds(const fs::path& dir) {
  // One point against three. The seeds that end early share this pair and differ in the number of
  // Enters before the ending: none before the break, one before the close, two before the failed
  // read, three before the actions run out.
  const Points kPairA = {{100, 100}};
  const Points kPairB = {{200, 150}, {300, 50}, {100, 225}};
  const std::vector<std::pair<std::string, Bytes>> seeds = {
      {"circle_two_points", Sets({{100, 100}, {201, 300}}, {}, kFourEnters)},
      {"circle_three_points", Sets({{100, 100}, {300, 300}, {150, 200}}, {}, kFourEnters)},
      {"first_set_empty", Sets({}, {{200, 200}}, kFourEnters)},
      {"both_sets_empty", Sets({}, {}, kFourEnters)},
      {"pair_screens", Sets(kPairA, kPairB, kFourEnters)},
      {"pair_ties", Sets({{100, 100}, {300, 300}}, {{200, 200}}, kFourEnters)},
      {"separator_beyond_16_bits", Sets({{100, 200}}, {{356, 201}}, kFourEnters)},
      {"separator_right_edge", Sets({{200, 300}}, {{201, 44}}, kFourEnters)},
      {"window_corners", Sets({{30, 30}}, {{610, 450}}, kFourEnters)},
      {"top_left_corner", Sets({{50, 150}}, {{150, 50}}, kFourEnters)},
      {"equal_y", Sets({{100, 200}}, {{300, 200}}, kFourEnters)},
      {"equal_x", Sets({{100, 200}}, {{100, 300}}, kFourEnters)},
      {"same_point_both_sets", Sets({{320, 240}}, {{320, 240}}, kFourEnters)},
      {"one_point_each", Sets({{400, 300}}, {{100, 100}}, kFourEnters)},
      {"vertical_line",
       Sets({{200, 100}, {200, 200}, {200, 300}}, {{200, 150}, {200, 400}}, kFourEnters)},
      {"horizontal_line",
       Sets({{100, 200}, {300, 200}, {500, 200}}, {{200, 200}, {400, 200}}, kFourEnters)},
      {"mirrored",
       Sets({{100, 100}, {200, 300}, {250, 50}}, {{540, 100}, {440, 300}, {390, 50}}, kFourEnters)},
      {"outside_window",
       Sets({{-500, -500}, {2000, 200}, {32767, -32768}}, {{0, 479}, {639, 0}}, kFourEnters)},
      {"full_sets", Sets(Grid(100, 40, 40, 40), Grid(100, 50, 60, 40), kFourEnters)},
      {"beyond_full_sets", Sets(Grid(120, 35, 35, 30), Grid(120, 45, 45, 30), kFourEnters)},
      {"typing", Sets(kPairA, kPairB,
                      Join({TypeOp(std::string(130, 'x')), Op(FreeOp::kBackspace), TypeOp("abc"),
                            Op(FreeOp::kEscape), kFourEnters}))},
      {"break_on_circle_screen", Sets(kPairA, kPairB, Join({Op(FreeOp::kBreak), kFourEnters}))},
      {"close_on_nearest_screen",
       Sets(kPairA, kPairB, Join({Op(FreeOp::kEnter0), Op(FreeOp::kClose)}))},
      {"display_lost_on_farthest_screen",
       Sets(kPairA, kPairB, Join({{kEnter, kEnter}, Op(FreeOp::kFailRead)}))},
      {"script_ends_on_centroids_screen", Sets(kPairA, kPairB, {kEnter, kEnter, kEnter})},
      {"no_mouse_driver", {1, 0, 0}},
      {"no_display", {2, 0, 0}},
      {"late_first_reset", Join({{3}, Sets(kPairA, kPairB, kFourEnters)})},
      // Shapes: base point operands are two inside coordinates.
      {"same_point_shape",
       Join({{0},
             ShapedSet(12, Shape::kSamePoint, Join({Inside(100), Inside(80)}), Nothing),
             ShapedSet(3, Shape::kSamePoint, Join({Inside(100), Inside(80)}), Nothing),
             kFourEnters})},
      {"vertical_shape", Join({{0},
                               ShapedSet(20, Shape::kVertical, Join({Inside(170), Inside(0)}),
                                         [](int i) { return Inside(i * 19); }),
                               ShapedSet(20, Shape::kVertical, Join({Inside(170), Inside(0)}),
                                         [](int i) { return Inside(400 - i * 17); }),
                               kFourEnters})},
      {"horizontal_shape", Join({{0},
                                 ShapedSet(20, Shape::kHorizontal, Join({Inside(0), Inside(170)}),
                                           [](int i) { return Inside(i * 29); }),
                                 ShapedSet(20, Shape::kHorizontal, Join({Inside(0), Inside(170)}),
                                           [](int i) { return Inside(560 - i * 23); }),
                                 kFourEnters})},
      // The first set alternates a point and its image about (320, 240); the second mirrors
      // the first about the vertical line x = 320.
      {"mirrored_shape",
       Join({{0},
             ShapedSet(30, Shape::kMirrored, Join({Inside(290), Inside(210), {2}}),
                       [](int i) {
                         // An odd click is the image of the one before it and carries no point;
                         // extra bytes here would shift all that follows. Click 2 has offsets 18
                         // and 26, the point (48, 56), and click 3 is its image (592, 424).
                         return i % 2 == 1 ? Bytes{} : Join({Inside(i * 9), Inside(i * 13)});
                       }),
             ShapedSet(30, Shape::kMirrored, Join({Inside(290), Inside(210), {0}}), Nothing),
             kFourEnters})},
      // The first set repeats its earlier points; the second lies on the first's.
      {"coincident_shape",
       Join({{0},
             ShapedSet(25, Shape::kCoincident, Join({Inside(50), Inside(50)}),
                       [](int i) {
                         // The first click has no earlier point to repeat, so it brings its own,
                         // (230, 180). Later clicks carry one byte to choose by; the largest, 24 *
                         // 7 = 168, still fits.
                         return i == 0 ? Join({Inside(200), Inside(150)})
                                       : Bytes{static_cast<uint8_t>(i * 7)};
                       }),
             ShapedSet(25, Shape::kCoincident, Join({Inside(50), Inside(50)}), Nothing),
             kFourEnters})},
      {"extremes_shape", Join({{0},
                               ShapedSet(12, Shape::kExtremes, Join({Inside(0), Inside(0)}),
                                         [](int i) { return Bytes{static_cast<uint8_t>(i)}; }),
                               ShapedSet(12, Shape::kExtremes, Join({Inside(0), Inside(0)}),
                                         [](int i) { return Bytes{static_cast<uint8_t>(11 - i)}; }),
                               kFourEnters})},
      {"diagonal_shape",
       Join({{0},
             ShapedSet(40, Shape::kDiagonal, Join({Inside(0), Inside(0), {5, 5}}), Nothing),
             ShapedSet(40, Shape::kDiagonal, Join({Inside(580), Inside(0), {0xF9, 4}}), Nothing),
             kFourEnters})},
      // Holds of about one point wait, both buttons, keys typed during the entry.
      {"holds_and_both",
       {0,      3,      1,      0,     10, 0,   0, 20,
        0,  // three clicks anywhere, base point (40, 50)
        160,    0,      100,    0,     0,  100, 0, 1,
        1,                                             // a hold of 300 ms at (130, 130)
        165,    0,      200,    0,     0,  200, 0, 7,  // a hold of an hour at (230, 230)
        180,    0,      44,     1,     0,  90,  0,     // both buttons at (330, 120)
        6,                                             // the set ends with nothing more
        2,      1,      0,      0,     0,  0,   0, 0,  // two clicks anywhere
        0,      0,      5,      0,     0,  5,   0,     // a click at (35, 35)
        190,    5,      0,      9,     0,  0,   9, 0,  // a Backspace, then a click at (39, 39)
        5,      3,      200,                           // the right button held 200 ms
        kEnter, kEnter, kEnter, kEnter}},
      {"keys_during_entry",
       {0,      2,      1,     0,  0,  0,  0,  0,  0,            // two clicks anywhere
        190,    4,      3,     33, 34, 35, 0,  40, 0, 0, 40, 0,  // "ABC" typed, then a click
        190,    0,      0,     60, 0,  0,  60, 0,  // an Enter typed early, then a click
        0,                                         // a right click
        0,      0,      0,                         // an empty second set
        kEnter, kEnter, kEnter}},
  };
  // The name becomes the file name, so it must be unique in the table: a repeated one would
  // overwrite the earlier seed.
  for (const auto& [name, bytes] : seeds) WriteBytes(dir / (name + ".bin"), bytes);
}

// The example sets as scripts: the first set, a right click, the second, a right click, Enters.
std::string ScriptOf(const Points& a, const Points& b, const std::string& tail) {
  std::string script;
  for (const Points* set : {&a, &b}) {
    for (const auto& [x, y] : *set) {
      script += "click " + std::to_string(x) + " " + std::to_string(y) + "\n";
    }
    // Written for an empty set too, as the right click is what closes the entry; without it the
    // second set's clicks would join the first.
    script += "rclick\n";
  }
  // The tail is added as it stands and has to bring its own line ends.
  return script + tail;
}

// Unlike the action seeds, these texts are not read back before they are written, so a slip in a
// script meant to be good makes it a malformed one without notice.
void WriteScriptSeeds(const fs::path& dir) {
  const std::string kEnters = "enter\nenter\nenter\nenter\n";
  // Only three Enters come before the break, so by CheckEnd's rule a run of this script may not
  // end with 0.
  const std::string kAllVerbs =
      "click 100 100\nhold 200 200 650\nboth 300 300\nrclick\nmove 40 40\nclick 50 60\n"
      "rclick\ntype hello # typed\nbackspace\nesc\nwait 1000\nenter\nenter\nenter\nbreak\n"
      "close\n";
  // Several seeds sit on a boundary and must move with it: both lines of longest_line have 4096
  // characters (1 + 4095 and 5 + 4091), and out_of_range waits 3600001 ms, one more than
  // long_hold. The byte order mark is a literal of its own because a hex escape takes in as many
  // hex digits as follow, and the "c" of "click" is one.
  const std::vector<std::pair<std::string, std::string>> seeds = {
      {"pair_screens", ScriptOf({{100, 100}}, {{200, 150}, {300, 50}, {100, 225}}, kEnters)},
      {"circle_three_points", ScriptOf({{100, 100}, {300, 300}, {150, 200}}, {}, kEnters)},
      {"separator_beyond_16_bits", ScriptOf({{100, 200}}, {{356, 201}}, kEnters)},
      {"equal_x_and_y", ScriptOf({{100, 200}, {300, 200}}, {{100, 300}}, kEnters)},
      {"coincident", ScriptOf({{320, 240}}, {{320, 240}}, kEnters)},
      {"empty_sets", "rclick\nrclick\n" + kEnters},
      {"all_verbs", kAllVerbs},
      {"clamped",
       "click -500 -500\nhold 2000 200 650\nmove 320 240\nrclick\nwait 1000\nclick 40 40\n"
       "both 30000 30000     # ends the set\ntype typed, erased\nesc\ntype abc\nbackspace\n" +
           kEnters},
      {"crlf_and_bom",
       "\xEF\xBB\xBF"
       "click 10 20\r\nrclick\r\nrclick\r\nenter\r\nenter"},
      {"comments_and_blanks", "# a comment\n\n   \t\nclick\t1\t2 # trailing\n#\x01\xFF\n"},
      {"long_hold", "click 100 100\nhold 300 300 3600000\nrclick\nwait 3600000\n" + kEnters},
      // Malformed scripts: each line has its own error.
      {"unknown_action", "klick 1 2\nCLICK 1 2\n\xC3\xA9\n"},
      {"missing_and_extra", "click 1\nhold 1 2\nwait\nrclick now\nenter enter\ntype\ntype \n"},
      {"not_integers", "click a b\nclick 1.5 2\nclick 0x10 2\nclick -- 1\nwait +\nclick 1e3 0\n"},
      {"out_of_range", "click 32768 0\nclick 0 -32769\nwait -1\nwait 3600001\nhold 1 1 -5\n"},
      {"huge_numbers",
       "click 99999999999999999999999999999999999999999999 1\n"
       "wait -99999999999999999999999999999999999999999999999999999\n"
       "move 9223372036854775807 -9223372036854775808\n"},
      {"control_bytes", Literal("click 1 2\x00\nenter\x07\nclick 1\r2\nesc\x7F\n")},
      {"type_not_ascii", "type caf\xC3\xA9\ntype tab\there\n"},
      {"line_too_long", "click 1 1\n" + std::string(5000, 'x') + "\nenter\n"},
      {"longest_line", "#" + std::string(4095, 'y') + "\ntype " + std::string(4091, 'z') + "\n"},
      {"long_number",
       "wait " + std::string(3000, '9') + "\nmove 0 -" + std::string(2000, '0') + "1\n"},
      {"many_bad_lines",
       [] {
         // The count has to exceed kMaxErrors for the parser's closing note about more bad lines
         // to appear, so it must grow if that limit does.
         std::string script;
         for (int i = 0; i < 30; ++i) script += "bad line " + std::to_string(i) + "\n";
         return script;
       }()},
  };
  for (const auto& [name, text] : seeds) Write(dir / (name + ".txt"), text);
}

}  // namespace
}  // namespace twosets

// Exit code 2 means wrong usage, 1 a seed that could not be written or did not decode as intended.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds CORPUS_DIR\n");
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path root = argv[1];
  // Needed before any write, since opening a file does not create its directory. Directories that
  // exist already are fine, and old files in them stay: a renamed seed leaves its former file
  // behind.
  fs::create_directories(root / "actions");
  fs::create_directories(root / "script");
  twosets::WriteActionSeeds(root / "actions");
  twosets::WriteScriptSeeds(root / "script");
  return 0;
}
