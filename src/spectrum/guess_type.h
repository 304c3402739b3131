// Guessing the spectrum type of a file from its extension and its first bytes,
// for the batch tool (the interactive program asks the user).
//
// What tells the types apart:
//   CHN (ORTEC, SEIKO)  the first 16-bit value is -1; SEIKO files have no 512-byte
//                       trailer, so a file shorter than 32 + 4N + 512 is SEIKO
//   S100 .MCA           size = 128 + 4N with N the word at 126
//   AccuSpec            size >= 1024 + 4N with N = word 36 * word 38
//   Silena .DAT         size = 1670 + 4N with N the word at 2
//   Sampo90 .SPE        binary, size >= 780 + 4N with N the word at 100
//   M2D .DAT            begins with "M2D"; without that header any binary file
//                       is a raw M2D array, so it is the last guess for .DAT
//   ASCII               text whose first number is followed by that many numbers
//   Genie-PC .CNF       the CAM block directory (a block id 0x000120xx at 0x70)
//   text SPE            text whose first line is a "$NAME:" section
//   N42 .N42/.XML       an XML root element RadInstrumentData or N42InstrumentData
//   CSV                 .CSV, or text whose first lines hold the same number of
//                       comma- or semicolon-separated fields
//   Nucleus .SPM, TRELM .SPL, Multi-ADC .HPC: only by the extension.
#pragma once

#include <string>

#include "spectrum/read_common.h"

namespace spectrum {

struct TypeGuess {
  int type = -1;     // a spectrum type, or -1 when the file is none of them
  std::string note;  // why, when the guess is weak or failed (empty when sure)
};

TypeGuess guess_spectrum_type(const std::string& path, Bytes file);

// The type name for messages and the batch tool: the table's name, "M2D" for type 11.
std::string type_name(int type);

// Type index of a name given to the batch tool (case-insensitive; "M2D" is type 11), or -1.
int type_from_name(const std::string& name);

}  // namespace spectrum
