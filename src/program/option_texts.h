// Texts that more than one companion's option table holds (see
// option_table.h), each #defined as string literals: a row's cell names one
// where the companions say the same, and the build's reading of the tables
// (cmake/option_pages.cmake) knows these definitions too.
#pragma once

// --progress in --help, where the work is long.
#define TAVLORN_PROGRESS_HELP                         \
  "a progress line on standard error on long work:\n" \
  "auto (the default: when it is a terminal and\n"    \
  "standard output is not), always, never"

// --progress in the manual page, around what the line says of the
// companion's work.
#define TAVLORN_PROGRESS_MANUAL_START                                      \
  "On long work, one line on standard error that says what the run does, " \
  "how\n"                                                                  \
  "far of how much, the rate and the time left\n"
#define TAVLORN_PROGRESS_MANUAL_END                                         \
  "rewritten in place at most ten times a second and erased when the run\n" \
  "ends. It first shows once the run has gone on for half a second.\n"      \
  ".I when\n"                                                               \
  "is\n"                                                                    \
  ".B auto\n"                                                               \
  "(the default: when standard error is a terminal and standard output is " \
  "not,\n"                                                                  \
  "so that no output line runs through it),\n"                              \
  ".B always\n"                                                             \
  "or\n"                                                                    \
  ".BR never .\n"                                                           \
  "The output is the same whichever.\n"
