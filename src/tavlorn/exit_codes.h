// The exit codes of a run; the table in docs/tavlorn.md lists every cause.
#pragma once

namespace tavlorn {

enum class ExitCode : int {
  ok = 0,            // dump complete, or help or version shown
  usage = 1,         // no argument at all: the usage hint was shown
  noFile = 2,        // no file after the options
  badArguments = 3,  // bad option or value, too many files, offset width
                     // too small, start offset beyond the end of the file
  inputError = 4,    // the input cannot be opened or read
  outputError = 5,   // the output file cannot be created or is the input,
                     // or writing the output failed
};

}  // namespace tavlorn
