// Planted: game code on the tools that drive it.
#include "harness/Simulator.h"
