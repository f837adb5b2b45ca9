// The decoding of fuzz input into a user session, and its inverse for explicit point sets.
#include "fuzz/action_decoder.h"

#include <algorithm>
#include <array>
#include <limits>

#include "screen/plot_frame.h"

namespace twosets {
namespace {

// Reads fuzz bytes front to back and turns them into a list of user actions, so that small changes
// to the bytes give different but still meaningful sessions. The first byte sets the options, up
// to two click sets follow, and the remaining bytes become free actions. Bytes past the end read
// as zero, so short input needs no error path. The first set, the base point and the last
// coordinates are remembered, which lets later points repeat or mirror earlier ones.
// EncodeExplicitSets writes the same layout, so a change to the order of reads in Decoder must be
// made there too.
constexpr int kMaxClicksPerSet = 120;
// The pointer window, as the program sets it (its left and top are the same).
constexpr int kWindowLow = kPointerLeft;
constexpr int kWindowRight = kPointerRight;
constexpr int kWindowBottom = kPointerBottom;
static_assert(kPointerTop == kPointerLeft);
constexpr int kOneHourMs = 3'600'000;

using Point = std::pair<int, int>;

// Clamps instead of wrapping: 40000 becomes 32767, not -25536.
int ToInt16(int value) {
  return std::clamp(value, static_cast<int>(std::numeric_limits<int16_t>::min()),
                    static_cast<int>(std::numeric_limits<int16_t>::max()));
}

// Reads bytes front to back; past the end it reads zeros.
class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool Empty() const { return next_ >= size_; }
  uint8_t Byte() { return Empty() ? 0 : data_[next_++]; }
  int Word() {
    // The low byte is read in its own statement, since the operands of | have no fixed order.
    // Bytes 0x34 0x12 give 0x1234.
    const int low = Byte();
    return low | (Byte() << 8);
  }
  int SignedWord() { return static_cast<int16_t>(static_cast<uint16_t>(Word())); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t next_ = 0;
};

class Decoder {
 public:
  Decoder(const uint8_t* data, size_t size) : in_(data, size) {}

  // Works once per Decoder, because the session is moved out at the end. Option values 1, 2 and 3
  // each switch one thing off; 0 and 4 to 15 leave everything on.
  UserSession Decode() {
    const uint8_t options = in_.Byte() % 16;
    session_.options.mouseDriver = options != 1;
    session_.options.display = options != 2;
    session_.options.firstResetAnswers = options != 3;
    for (int set = 0; set < 2 && !Done(); ++set) DecodeSet(set);
    while (!Done()) FreeAction(in_.Byte());
    // The limit is checked between steps, but one click slot can add two actions, an extra free
    // action and the click, and so pass it by one.
    if (session_.actions.size() > kMaxSessionActions) session_.actions.resize(kMaxSessionActions);
    return std::move(session_);
  }

 private:
  bool Done() const { return in_.Empty() || session_.actions.size() >= kMaxSessionActions; }

  void Add(UserVerb verb, Point p = {}, int ms = 0) {
    session_.actions.push_back({.verb = verb, .x = p.first, .y = p.second, .ms = ms});
  }

  // A mix of coordinates on one axis: mostly inside the pointer window, some around the screen,
  // on the window's edges, anywhere in 16 bits, or the last one again.
  int Coordinate(bool vertical) {
    // Selector and word are both read even when the word goes unused, so a coordinate always takes
    // three bytes and changing the selector does not shift the input behind it.
    const int selector = in_.Byte() % 8;
    const int word = in_.Word();
    const int high = vertical ? kWindowBottom : kWindowRight;
    const int screen = vertical ? kScreenHeight : kScreenWidth;
    int& last = vertical ? lastY_ : lastX_;
    switch (selector) {
      case 4:
        // With a screen size of 640 the range is -64 to 703: word 1000 gives -64 + 1000 % 768 =
        // 168.
        last = -64 + word % (screen + 128);
        break;
      case 5: {
        const std::array<int, 8> edges = {
            kWindowLow - 1, kWindowLow, kWindowLow + 1, high - 1, high, high + 1, 0, screen - 1};
        last = edges[static_cast<size_t>(word) % edges.size()];
        break;
      }
      case 6:
        last = static_cast<int16_t>(static_cast<uint16_t>(word));
        break;
      case 7:
        break;
      default:
        // Selectors 0 to 3 land here; the + 1 makes the far edge of the window reachable.
        last = kWindowLow + word % (high - kWindowLow + 1);
        break;
    }
    return last;
  }
  Point AnyPoint() {
    const int x = Coordinate(false);
    return {x, Coordinate(true)};
  }

  // Durations around the program's own waits, short ones, long ones and a whole hour.
  int Duration() {
    // Cases 1 and 2 give 299 to 301 and 599 to 601 ms, one step either side of a round value; case
    // 4 reaches 5100 ms.
    switch (in_.Byte() % 8) {
      case 0:
        return 0;
      case 1:
        return 299 + in_.Byte() % 3;
      case 2:
        return 599 + in_.Byte() % 3;
      case 3:
        return in_.Byte();
      case 4:
        return in_.Byte() * 20;
      case 5:
        return in_.Word();
      case 6:
        return VirtualDevice::kClickMs;
      default:
        return kOneHourMs;
    }
  }

  // Here i counts the slots of the set, including those spent on free actions, while current_
  // holds only the points made so far.
  Point ShapePoint(Shape shape, int set, int i) {
    switch (shape) {
      case Shape::kExplicit: {
        const int x = in_.SignedWord();
        return {x, in_.SignedWord()};
      }
      case Shape::kAnywhere:
        return AnyPoint();
      case Shape::kSamePoint:
        return base_;
      case Shape::kVertical:
        return {base_.first, Coordinate(true)};
      case Shape::kHorizontal:
        return {Coordinate(false), base_.second};
      case Shape::kMirrored: {
        // The first set alternates: a point, then its mirror image.
        const bool fromFirstSet = set == 1 && !firstSet_.empty();
        // An even number of points so far calls for a fresh point, an odd number for the mirror of
        // the last one. The second set mirrors the first set's points instead, wrapping round when
        // it is longer.
        if (!fromFirstSet && current_.size() % 2 == 0) return AnyPoint();
        const Point p =
            fromFirstSet ? firstSet_[static_cast<size_t>(i) % firstSet_.size()] : current_.back();
        return Mirror(p);
      }
      case Shape::kCoincident:
        if (set == 1 && !firstSet_.empty()) {
          return firstSet_[static_cast<size_t>(i) % firstSet_.size()];
        }
        // Without a point to repeat, the modulo below would divide by zero.
        if (current_.empty()) return AnyPoint();
        return current_[in_.Byte() % current_.size()];
      case Shape::kExtremes: {
        constexpr std::array<Point, 12> kExtremes = {{{kWindowLow, kWindowLow},
                                                      {kWindowRight, kWindowBottom},
                                                      {kWindowLow, kWindowBottom},
                                                      {kWindowRight, kWindowLow},
                                                      {kWindowLow - 1, kWindowLow - 1},
                                                      {kWindowRight + 1, kWindowBottom + 1},
                                                      {-32768, -32768},
                                                      {32767, 32767},
                                                      {-32768, 32767},
                                                      {0, 0},
                                                      {kScreenWidth - 1, kScreenHeight - 1},
                                                      {kScreenWidth / 2, kScreenHeight / 2}}};
        return kExtremes[in_.Byte() % kExtremes.size()];
      }
      case Shape::kDiagonal:
        // Slot 0 is the base itself; base 100 with step 3 gives 115 in slot 5. Free actions use up
        // slots and so leave gaps in the line.
        return {ToInt16(base_.first + i * stepX_), ToInt16(base_.second + i * stepY_)};
    }
    return {};
  }

  // About base (100, 50), the point (110, 70) goes to (90, 70), (110, 30), (90, 30) or, on the
  // diagonal, (120, 60). The results are clamped because 2 * bx - x can leave 16 bits.
  Point Mirror(Point p) const {
    const auto [bx, by] = base_;
    const auto [x, y] = p;
    switch (mirror_) {
      case 0:
        return {ToInt16(2 * bx - x), y};
      case 1:
        return {x, ToInt16(2 * by - y)};
      case 2:
        return {ToInt16(2 * bx - x), ToInt16(2 * by - y)};
      default:  // about the diagonal through the base
        return {ToInt16(bx + (y - by)), ToInt16(by + (x - bx))};
    }
  }

  void DecodeSet(int set) {
    // Gives 0 to 120 slots; a byte of 121 wraps to 0.
    const int count = in_.Byte() % (kMaxClicksPerSet + 1);
    const auto shape = static_cast<Shape>(in_.Byte() % kShapeCount);
    current_.clear();
    // An explicit set has no base point in the input, so its points follow the shape byte
    // directly, as EncodeExplicitSets writes them.
    if (shape != Shape::kExplicit) base_ = AnyPoint();
    if (shape == Shape::kMirrored) mirror_ = in_.Byte() % 4;
    if (shape == Shape::kDiagonal) {
      stepX_ = static_cast<int8_t>(in_.Byte());
      stepY_ = static_cast<int8_t>(in_.Byte());
    }
    for (int i = 0; i < count && !Done(); ++i) {
      const uint8_t style = in_.Byte();
      if (style >= kStyleFreeFrom) {
        // The slot is spent without a point, so nothing is added to current_ for later shapes to
        // repeat.
        FreeAction(in_.Byte());
        continue;
      }
      if (style >= kStyleExtraFrom) FreeAction(in_.Byte());
      const Point p = ShapePoint(shape, set, i);
      current_.push_back(p);
      if (style >= kStyleBothFrom && style < kStyleExtraFrom) {
        Add(UserVerb::kBoth, p);
      } else if (style >= kStyleHoldFrom && style < kStyleBothFrom) {
        Add(UserVerb::kHold, p, Duration());
      } else {
        Add(UserVerb::kClick, p);
      }
    }
    if (set == 0) firstSet_ = current_;
    if (Done()) return;
    // Decides how the set ends: 0 to 3 give a right click, while 6 adds nothing and leaves the set
    // open.
    switch (in_.Byte() % 8) {
      case 4:
        Add(UserVerb::kBoth, AnyPoint());
        break;
      case 5:
        Add(UserVerb::kRightHold, {}, Duration());
        break;
      case 6:
        break;
      case 7:
        FreeAction(in_.Byte());
        break;
      default:
        Add(UserVerb::kRightClick);
        break;
    }
  }

  void FreeAction(uint8_t op) {
    switch (static_cast<FreeOp>(op % 16)) {
      case FreeOp::kEnter0:
      case FreeOp::kEnter1:
      case FreeOp::kEnter2:
      case FreeOp::kEnter3:
        Add(UserVerb::kEnter);
        break;
      case FreeOp::kType: {
        // Up to 255 characters from space to '~'; once the input runs out, the rest are spaces.
        std::string text(in_.Byte(), ' ');
        for (char& ch : text) ch = static_cast<char>(' ' + in_.Byte() % 95);
        session_.actions.push_back({.verb = UserVerb::kType, .text = std::move(text)});
        break;
      }
      case FreeOp::kBackspace:
        Add(UserVerb::kBackspace);
        break;
      case FreeOp::kEscape:
        Add(UserVerb::kEscape);
        break;
      case FreeOp::kBreak:
        Add(UserVerb::kBreak);
        break;
      case FreeOp::kClose:
        Add(UserVerb::kClose);
        break;
      case FreeOp::kFailRead:
        Add(UserVerb::kFailRead);
        break;
      case FreeOp::kWait:
        Add(UserVerb::kWait, {}, Duration());
        break;
      case FreeOp::kMove:
        Add(UserVerb::kMove, AnyPoint());
        break;
      case FreeOp::kClick:
        Add(UserVerb::kClick, AnyPoint());
        break;
      case FreeOp::kHold: {
        // Function arguments have no fixed evaluation order, so the point takes its bytes in a
        // statement before the duration.
        const Point p = AnyPoint();
        Add(UserVerb::kHold, p, Duration());
        break;
      }
      case FreeOp::kRightClick:
        Add(UserVerb::kRightClick);
        break;
      case FreeOp::kBoth:
        Add(UserVerb::kBoth, AnyPoint());
        break;
    }
  }

  ByteReader in_;
  UserSession session_;
  std::vector<Point> firstSet_;
  std::vector<Point> current_;
  Point base_{};
  int mirror_ = 0;
  int stepX_ = 0;
  int stepY_ = 0;
  int lastX_ = kScreenWidth / 2;
  int lastY_ = kScreenHeight / 2;
};

// Low byte first, to match ByteReader::Word: -2 is stored as 0xFE 0xFF and SignedWord reads it
// back as -2.
void PutWord(std::vector<uint8_t>& bytes, int value) {
  const auto word = static_cast<uint16_t>(value);
  bytes.push_back(static_cast<uint8_t>(word & 0xFF));
  bytes.push_back(static_cast<uint8_t>(word >> 8));
}

}  // namespace

UserSession DecodeSession(const uint8_t* data, size_t size) { return Decoder(data, size).Decode(); }

// For the decoder to return the same points, each set may hold at most kMaxClicksPerSet of them,
// with coordinates that fit in 16 signed bits. The tail is read as free actions after both sets.
std::vector<uint8_t> EncodeExplicitSets(const std::vector<std::pair<int, int>>& setA,
                                        const std::vector<std::pair<int, int>>& setB,
                                        const std::vector<uint8_t>& tail) {
  std::vector<uint8_t> bytes = {0};  // a mouse driver and a display
  for (const auto* set : {&setA, &setB}) {
    bytes.push_back(static_cast<uint8_t>(set->size()));
    bytes.push_back(static_cast<uint8_t>(Shape::kExplicit));
    for (const auto& [x, y] : *set) {
      bytes.push_back(0);  // a plain click
      PutWord(bytes, x);
      PutWord(bytes, y);
    }
    // Written even for an empty set; without it the decoder would take the next byte, from the
    // other set or the tail, as the ending.
    bytes.push_back(0);  // a right click ends the set
  }
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  return bytes;
}

}  // namespace twosets
