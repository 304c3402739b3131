// The program-wide state of the interactive program, one instance for the whole
// run: the spectrum, the configuration, the fit state and what start-up decided.
// Core functions take these as parameters; the interactive commands reach them here.
#pragma once

#include "config/configuration.h"
#include "shell/startup.h"
#include "model/peak_list.h"
#include "model/spectrum.h"

namespace shell {

struct ProgramState {
  model::Spectrum spectrum;
  config::Configuration config;
  fit::FitState fit;
  model::PeakList peaks;  // fitted, added and loaded peaks, sorted by position
  config::ConfigurationRead config_read;
  StartupState startup;
};

ProgramState& program();

// Back to a freshly started program (for tests).
void reset_program();

}  // namespace shell
