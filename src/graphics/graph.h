// The graphics library: a 640 x 480 16-colour screen with its drawing state and operations.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "graphics/graph_call.h"

namespace twosets {

// Driver and mode numbers.
inline constexpr int16_t Detect = 0;
inline constexpr int16_t VGA = 9;
inline constexpr int16_t VGAHi = 2;

// Error codes, as GraphResult reports them.
inline constexpr int16_t grOk = 0;
inline constexpr int16_t grNoInitGraph = -1;
inline constexpr int16_t grNotDetected = -2;
inline constexpr int16_t grFileNotFound = -3;
inline constexpr int16_t grInvalidDriver = -4;
inline constexpr int16_t grNoLoadMem = -5;
inline constexpr int16_t grNoScanMem = -6;
inline constexpr int16_t grNoFloodMem = -7;
inline constexpr int16_t grFontNotFound = -8;
inline constexpr int16_t grNoFontMem = -9;
inline constexpr int16_t grInvalidMode = -10;
inline constexpr int16_t grError = -11;
inline constexpr int16_t grIOerror = -12;
inline constexpr int16_t grInvalidFont = -13;
inline constexpr int16_t grInvalidFontNum = -14;
inline constexpr int16_t grInvalidVersion = -18;

// Line thicknesses and fill patterns.
inline constexpr int16_t NormWidth = 1;
inline constexpr int16_t ThickWidth = 3;
inline constexpr int16_t SolidLn = 0;
inline constexpr int16_t EmptyFill = 0;
inline constexpr int16_t SolidFill = 1;

// Brings up the screen: Detect (or VGA) picks 640 x 480 in 16 colours, cleared, with the
// defaults; on failure graphics stays off and GraphResult holds the code.
void InitGraph(int16_t& GraphDriver, int16_t& GraphMode, std::string_view PathToDriver);
// The last error code, then 0.
int16_t GraphResult();
// The text for an error code.
std::string GraphErrorMsg(int16_t ErrorCode);
// Leaves graphics mode.
void CloseGraph();
// Clears the whole screen to colour 0. (No operation here draws from a current position, so
// there is none to move back to (0, 0).)
void ClearDevice();
void SetColor(int16_t Color);
int16_t GetColor();
// Solid lines only; Thickness 1 or 3 (any other width draws 1 pixel wide).
void SetLineStyle(int16_t LineStyle, uint16_t Pattern, int16_t Thickness);
// Pattern 1 fills solid in Color; pattern 0 fills with the background colour.
void SetFillStyle(int16_t Pattern, int16_t Color);
// Both ends drawn, clipped at the screen edges.
void Line(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2);
void Circle(int16_t X, int16_t Y, int16_t Radius);
// Fills the seed's area up to pixels of colour Border with the fill style.
void FloodFill(int16_t X, int16_t Y, int16_t Border);
// Text in the 8 x 8 font with its top-left corner at (X, Y); glyph pixels only.
void OutTextXY(int16_t X, int16_t Y, std::string_view TextString);
int16_t GetMaxX();
int16_t GetMaxY();

// Receives every call of the library as a value, before the call takes effect.
class GraphObserver {
 public:
  virtual ~GraphObserver() = default;
  virtual void Called(const GraphCall& call) = 0;
};

// The library's own start-up: drawing state reset, graphics off, no error pending.
void GraphStartUp();
// Gives the screen back if a run ends without CloseGraph (a break, an error); not reported.
void GraphShutDown();
// Sets (or with nullptr removes) the one observer of the library's calls.
void SetGraphObserver(GraphObserver* observer);

}  // namespace twosets
