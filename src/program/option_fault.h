// A fault that getopt_long found in a companion's options, told as its own
// messages tell it (the reader sets opterr to 0 and starts its short options
// with ':', so that getopt_long says nothing itself):
//
//   invalid option -- 'z'
//   option requires an argument -- 'w'
//   option '--width' requires an argument
//   option '--brief' doesn't allow an argument
//   unrecognized option '--frob'
//   option '--c' is ambiguous; possibilities: '--context' '--color'
//
// Named asTyped (see command_line.h), a long option is named as it was
// typed, up to any "=", and an ambiguous one without the possibilities:
//
//   option '--wid' requires an argument
//   option '--co' is ambiguous
//
// Every long option's value is at least longOptionBase, none a letter, so
// that a fault tells a long option from a short one.
#pragma once

#include <getopt.h>

#include "io/channels.h"
#include "program/command_line.h"

namespace tavlorn {

constexpr int longOptionBase = 0x100;

// The fault getopt_long just reported (it returned '?' or ':'), from its
// optopt and optind, as a usage error.
CommandWord optionFault(char* const* argv, const char* shortOptions,
                        const option* longOptions, FaultNaming naming);

// Writes the fault's text on `to`, without the program's name or a line end.
void writeOptionFault(Channel& to, const CommandWord& word);

}  // namespace tavlorn
