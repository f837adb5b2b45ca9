// The graphics library's state, its operations over the device's video memory, and its trace.
#include "graphics/graph.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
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

struct GraphState {
  bool active = false;
  int16_t result = grOk;
  uint8_t color = 15;
  int thickness = NormWidth;
  int16_t fillPattern = SolidFill;
  uint8_t fillColor = 15;
  int16_t currentX = 0;
  int16_t currentY = 0;
  GraphTracer* tracer = nullptr;
};

GraphState graph;

uint8_t ColourIndex(int16_t color) { return static_cast<uint8_t>(color & 15); }

__attribute__((format(printf, 1, 2))) void Trace(const char* format, ...) {
  if (graph.tracer == nullptr) return;
  char buffer[96];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  graph.tracer->Traced(buffer);
}

// Text arguments appear quoted, with quotes and backslashes escaped.
std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (char ch : text) {
    if (ch == '"' || ch == '\\') quoted += '\\';
    quoted += ch;
  }
  return quoted + "\"";
}

VideoMemory& Video() { return CurrentDevice().Video(); }

}  // namespace

void GraphStartUp() {
  GraphTracer* tracer = graph.tracer;
  graph = GraphState{};
  graph.tracer = tracer;
}

void GraphShutDown() {
  if (!graph.active) return;
  graph.active = false;
  ConsoleSetGraphicsMode(false);
  CurrentDevice().CloseScreen();
}

void SetGraphTracer(GraphTracer* tracer) { graph.tracer = tracer; }

void InitGraph(int16_t& GraphDriver, int16_t& GraphMode, std::string_view PathToDriver) {
  if (graph.tracer != nullptr) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "InitGraph(%d, %d, ", GraphDriver, GraphMode);
    graph.tracer->Traced(std::string(buffer) + Quoted(PathToDriver) + ")");
  }
  if (GraphDriver != Detect && (GraphDriver != VGA || GraphMode != VGAHi)) {
    graph.result = GraphDriver == VGA ? grInvalidMode : grInvalidDriver;
    GraphDriver = graph.result;
    return;
  }
  if (!graph.active && !CurrentDevice().OpenScreen()) {
    graph.result = grNotDetected;
    GraphDriver = grNotDetected;
    return;
  }
  GraphStartUp();
  graph.active = true;
  GraphDriver = VGA;
  GraphMode = VGAHi;
  VideoMemory& video = Video();
  video.pixels.fill(0);
  video.changed = true;
  ConsoleSetGraphicsMode(true);
}

int16_t GraphResult() {
  Trace("GraphResult()");
  const int16_t result = graph.result;
  graph.result = grOk;
  return result;
}

std::string GraphErrorMsg(int16_t ErrorCode) {
  Trace("GraphErrorMsg(%d)", ErrorCode);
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
      return "Graphics error (" + std::to_string(ErrorCode) + ")";
  }
}

void CloseGraph() {
  Trace("CloseGraph()");
  if (!graph.active) return;
  graph.active = false;
  ConsoleSetGraphicsMode(false);
  CurrentDevice().CloseScreen();
}

void ClearDevice() {
  Trace("ClearDevice()");
  if (!graph.active) return;
  VideoMemory& video = Video();
  video.pixels.fill(0);
  video.changed = true;
  graph.currentX = 0;
  graph.currentY = 0;
}

void SetColor(int16_t Color) {
  Trace("SetColor(%d)", Color);
  graph.color = ColourIndex(Color);
}

int16_t GetColor() {
  Trace("GetColor()");
  return graph.color;
}

void SetLineStyle(int16_t LineStyle, uint16_t Pattern, int16_t Thickness) {
  Trace("SetLineStyle(%d, %u, %d)", LineStyle, Pattern, Thickness);
  graph.thickness = Thickness == ThickWidth ? ThickWidth : NormWidth;
}

void SetFillStyle(int16_t Pattern, int16_t Color) {
  Trace("SetFillStyle(%d, %d)", Pattern, Color);
  graph.fillPattern = Pattern;
  graph.fillColor = ColourIndex(Color);
}

void Line(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2) {
  Trace("Line(%d, %d, %d, %d)", X1, Y1, X2, Y2);
  if (!graph.active) return;
  DrawLine(Video(), X1, Y1, X2, Y2, graph.color, graph.thickness);
}

void Circle(int16_t X, int16_t Y, int16_t Radius) {
  Trace("Circle(%d, %d, %d)", X, Y, Radius);
  if (!graph.active) return;
  DrawCircle(Video(), X, Y, Radius, graph.color, graph.thickness);
}

void FloodFill(int16_t X, int16_t Y, int16_t Border) {
  Trace("FloodFill(%d, %d, %d)", X, Y, Border);
  if (!graph.active) return;
  const uint8_t fill = graph.fillPattern == EmptyFill ? uint8_t{0} : graph.fillColor;
  FloodFill(Video(), X, Y, ColourIndex(Border), fill);
}

void OutTextXY(int16_t X, int16_t Y, std::string_view TextString) {
  if (graph.tracer != nullptr) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "OutTextXY(%d, %d, ", X, Y);
    graph.tracer->Traced(std::string(buffer) + Quoted(TextString) + ")");
  }
  if (!graph.active) return;
  DrawText(Video(), X, Y, TextString, graph.color, RomFont8x8());
}

int16_t GetMaxX() {
  Trace("GetMaxX()");
  return kScreenWidth - 1;
}

int16_t GetMaxY() {
  Trace("GetMaxY()");
  return kScreenHeight - 1;
}

}  // namespace twosets
