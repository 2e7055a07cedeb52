#pragma once

#include "SimOptions.h"

// Runs the game on the headless platform as the options say; returns the exit status.
int RunSimulation(const CSimOptions& options);
