// Point entry with the mouse, and the drawing of a point set as numbered discs.
#pragma once
#include <cstdint>

#include "geometry/types.h"

namespace twosets {

// Lets the user click up to 100 points (left button) until the right button ends the entry;
// draws each as a disc with its number in the current colour. Returns the count, pointer hidden.
int16_t InputPoints(PointList& List);

// Draws entries 1 to Count (at most 100) of a list as InputPoints does, without the mouse.
void DrawPoints(const PointList& List, int16_t Count);

}  // namespace twosets
