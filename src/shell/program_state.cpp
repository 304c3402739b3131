/*
 * Holds the one ProgramState, built on first use and handed out by reference.
 */
#include "shell/program_state.h"

namespace shell {

ProgramState& program() {
  static ProgramState state;
  return state;
}

void reset_program() { program() = ProgramState{}; }

}  // namespace shell
