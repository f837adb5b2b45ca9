// The graphics library's state, its operations over the device's video memory, and the report
// of each call to its observer.
#include "graphics/graph.h"

#include <string>

#include "graphics/painter.h"
#include "platform/console.h"
#include "platform/device.h"
#include "platform/rom_font.h"

namespace twosets {
namespace {

// The file names the error texts mention: this library loads no driver or font file, so these
// name the built-in driver and font.
constexpr const char* kDriverFileName = "VGA.DRV";
constexpr const char* kFontFileName = "DEFAULT.FNT";

// The two colour fields stay within 0 to 15 because SetColor and SetFillStyle mask what they
// store. The result field is set only by a failed InitGraph and stays pending until GraphResult
// reads it or a reset clears it.
struct GraphState {
  bool active = false;
  int16_t result = grOk;
  uint8_t colour = 15;
  int thickness = NormWidth;
  int16_t fillPattern = SolidFill;
  uint8_t fillColour = 15;
  GraphObserver* observer = nullptr;
};

GraphState graph;

// Keeps the low four bits, so any number lands in 0 to 15: 20 gives 4, 16 gives 0 and -1 gives 15.
uint8_t ColourIndex(int16_t colour) { return static_cast<uint8_t>(colour & 15); }

// Nothing is built for a run that no one observes.
void Report(GraphOp op, std::array<int32_t, 4> args = {}, std::string_view text = {}) {
  // The text is copied into the call, so an observer may keep a GraphCall after the caller's view
  // has gone.
  if (graph.observer != nullptr) graph.observer->Called({op, args, std::string(text)});
}

VideoMemory& Video() { return CurrentDevice().Video(); }

}  // namespace

// The observer is carried over the reset, because InitGraph runs this in the middle of a run and
// later calls must still be reported.
void GraphStartUp() {
  GraphObserver* observer = graph.observer;
  graph = GraphState{};
  graph.observer = observer;
}

// Does nothing once the screen is closed, so it may follow CloseGraph. The console is told first,
// since nothing may be drawn after CloseScreen.
void GraphShutDown() {
  if (!graph.active) return;
  graph.active = false;
  ConsoleSetGraphicsMode(false);
  CurrentDevice().CloseScreen();
}

void SetGraphObserver(GraphObserver* observer) { graph.observer = observer; }

void InitGraph(int16_t& GraphDriver, int16_t& GraphMode, std::string_view PathToDriver) {
  // Reported before the two reference arguments are overwritten, so the observer sees the values
  // asked for.
  Report(GraphOp::kInitGraph, {GraphDriver, GraphMode}, PathToDriver);
  // Detect is accepted with any mode, VGA only with VGAHi: driver 9 with mode 1 gives -10, driver
  // 3 gives -4. A refusal returns before any reset, so a screen already open keeps its picture and
  // drawing state.
  if (GraphDriver != Detect && (GraphDriver != VGA || GraphMode != VGAHi)) {
    graph.result = GraphDriver == VGA ? grInvalidMode : grInvalidDriver;
    GraphDriver = graph.result;
    return;
  }
  // A screen that is already open is not opened again; a repeated InitGraph only resets the state
  // and clears the picture.
  if (!graph.active && !CurrentDevice().OpenScreen()) {
    graph.result = grNotDetected;
    GraphDriver = grNotDetected;
    return;
  }
  // Must come before active is set, because the reset turns it off; it also drops an error left by
  // an earlier attempt.
  GraphStartUp();
  graph.active = true;
  GraphDriver = VGA;
  GraphMode = VGAHi;
  VideoMemory& video = Video();
  video.Clear();
  video.changed = true;
  ConsoleSetGraphicsMode(true);
}

int16_t GraphResult() {
  Report(GraphOp::kGraphResult);
  // Reading clears the code: after a refused mode the first call returns -10 and the next returns
  // 0, so a caller that needs it twice must keep it.
  const int16_t result = graph.result;
  graph.result = grOk;
  return result;
}

std::string GraphErrorMsg(int16_t ErrorCode) {
  Report(GraphOp::kGraphErrorMsg, {ErrorCode});
  switch (ErrorCode) {
    case grOk:
      return "No error";
    case grNoInitGraph:
      return "Graphics library not installed";
    case grNotDetected:
      return "Graphics hardware not detected";
    case grFileNotFound:
      return std::string("Device driver file not found (") + kDriverFileName + ")";
    case grInvalidDriver:
      return std::string("Invalid device driver file (") + kDriverFileName + ")";
    case grNoLoadMem:
      return "Not enough memory to load driver";
    case grNoScanMem:
      return "Out of memory in scan fill";
    case grNoFloodMem:
      return "Out of memory in flood fill";
    case grFontNotFound:
      return std::string("Font file not found (") + kFontFileName + ")";
    case grNoFontMem:
      return "Not enough memory to load font";
    case grInvalidMode:
      return "Invalid graphics mode for selected driver";
    case grError:
      return "Graphics error";
    case grIOerror:
      return "Graphics I/O error";
    case grInvalidFont:
      return std::string("Invalid font file (") + kFontFileName + ")";
    case grInvalidFontNum:
      return "Invalid font number";
    case grInvalidVersion:
      return "Invalid version";
    default:
      // Codes without a text of their own show their number, for example -15 gives "Graphics error
      // (-15)".
      return "Graphics error (" + std::to_string(ErrorCode) + ")";
  }
}

void CloseGraph() {
  Report(GraphOp::kCloseGraph);
  if (!graph.active) return;
  graph.active = false;
  ConsoleSetGraphicsMode(false);
  CurrentDevice().CloseScreen();
}

void ClearDevice() {
  Report(GraphOp::kClearDevice);
  if (!graph.active) return;
  VideoMemory& video = Video();
  video.Clear();
  video.changed = true;
}

// Works with graphics off too, but the next successful InitGraph puts the colour back to 15.
void SetColor(int16_t Color) {
  Report(GraphOp::kSetColor, {Color});
  graph.colour = ColourIndex(Color);
}

int16_t GetColor() {
  Report(GraphOp::kGetColor);
  return graph.colour;
}

void SetLineStyle(int16_t LineStyle, uint16_t Pattern, int16_t Thickness) {
  Report(GraphOp::kSetLineStyle, {LineStyle, Pattern, Thickness});
  // The style and pattern reach only the observer; a Thickness of 2 is stored as 1.
  graph.thickness = Thickness == ThickWidth ? ThickWidth : NormWidth;
}

void SetFillStyle(int16_t Pattern, int16_t Color) {
  Report(GraphOp::kSetFillStyle, {Pattern, Color});
  graph.fillPattern = Pattern;
  graph.fillColour = ColourIndex(Color);
}

void Line(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2) {
  Report(GraphOp::kLine, {X1, Y1, X2, Y2});
  if (!graph.active) return;
  DrawLine(Video(), X1, Y1, X2, Y2, graph.colour, graph.thickness);
}

void Circle(int16_t X, int16_t Y, int16_t Radius) {
  Report(GraphOp::kCircle, {X, Y, Radius});
  if (!graph.active) return;
  DrawCircle(Video(), X, Y, Radius, graph.colour, graph.thickness);
}

void FloodFill(int16_t X, int16_t Y, int16_t Border) {
  Report(GraphOp::kFloodFill, {X, Y, Border});
  if (!graph.active) return;
  // Only pattern 0 is told apart here, and it leaves the stored fill colour untouched for a later
  // SetFillStyle to replace.
  const uint8_t fill = graph.fillPattern == EmptyFill ? uint8_t{0} : graph.fillColour;
  // The VideoMemory argument selects the painter's overload, so this is not a recursive call.
  // Border is masked like other colours: 16 stops the fill at colour 0.
  FloodFill(Video(), X, Y, ColourIndex(Border), fill);
}

void OutTextXY(int16_t X, int16_t Y, std::string_view TextString) {
  Report(GraphOp::kOutTextXY, {X, Y}, TextString);
  if (!graph.active) return;
  DrawText(Video(), X, Y, TextString, graph.colour, RomFont8x8());
}

// Needs no open screen: the answer is the constant 639, the last column.
int16_t GetMaxX() {
  Report(GraphOp::kGetMaxX);
  return kScreenWidth - 1;
}

int16_t GetMaxY() {
  Report(GraphOp::kGetMaxY);
  return kScreenHeight - 1;
}

}  // namespace twosets
