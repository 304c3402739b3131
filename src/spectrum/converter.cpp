/*
 * Turns the outcome of one converter run into a sentence for the user, testing a failed start
 * first, then a stopping signal, then the exit code, because an exit code says something only
 * about a run that ended by itself.
 */
#include "spectrum/converter.h"


#include <cstring>

#include "platform/paths.h"

namespace spectrum {

std::string converter_failure_text(const platform::ProcessResult& run, const std::string& converter) {
  const std::string name = platform::file_name_of(converter);
  if (!run.started) return "Cannot run the spectrum converter '" + name + "': " + run.error_text + "!";
  if (run.signal != 0)
    return "The spectrum converter '" + name + "' stopped: " + std::string(strsignal(run.signal)) + "!";
  switch (run.exit_code) {
    case gutil_cannot_read: return "The spectrum converter cannot read the file!";
    case gutil_not_cnf: return "The file is not a CNF spectrum file!";
    case gutil_no_spectrum: return "The CNF file holds no spectrum!";
    case gutil_cut_short: return "The CNF file is cut short: its spectrum is incomplete!";
    case gutil_same_file: return "The spectrum converter was given its input as output!";
    case gutil_cannot_write: return "The spectrum converter cannot write its temporary file!";
    // Takes gutil_usage, any code the enum lacks, and gutil_ok too, so ask for this text only
    // after a failure.
    default: return "The spectrum converter '" + name + "' failed (exit status " + std::to_string(run.exit_code) + ")!";
  }
}

}  // namespace spectrum
