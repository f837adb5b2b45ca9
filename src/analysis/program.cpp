// The program driver: start-up, the two entries, the four analysis screens and shut-down.
#include "analysis/program.h"

#include "analysis/screens.h"
#include "analysis/set_colours.h"
#include "analysis/state.h"
#include "graphics/graph.h"
#include "mouse/mouse.h"
#include "platform/console.h"
#include "platform/program_exit.h"
#include "screen/plot_frame.h"
#include "screen/point_entry.h"

namespace twosets {

DriverState State;

namespace {

void EnterWait() { ReadLine(); }

void ProgramBody() {
  InitGraphics();
  DrawAxes();
  // The first set takes colour 15, which the plot frame leaves current; the progress tracker
  // knows the second entry by its colour.
  State.CountA = InputPoints(State.SetA);
  SetColor(kSecondSetColour);
  State.CountB = InputPoints(State.SetB);
  CircleScreen();
  EnterWait();
  for (State.Mode = 1; State.Mode <= 3; ++State.Mode) {
    PairScreen();
    EnterWait();
  }
  CloseGraph();
}

}  // namespace

int RunProgram(Device& device) {
  BindDevice(&device);
  State = DriverState{};
  MouseStartUp();
  GraphStartUp();
  ConsoleStartUp();
  int code = 0;
  try {
    InitMouse();
    ProgramBody();
  } catch (const ProgramExit& exit) {
    code = exit.code;
  } catch (const RunTimeError& error) {
    WriteRunTimeError(error.number);
    code = error.number;
  } catch (...) {  // the device gave up (a test script ran out): the run is over all the same
    GraphShutDown();
    BindDevice(nullptr);
    throw;
  }
  GraphShutDown();
  BindDevice(nullptr);
  return code;
}

}  // namespace twosets
