// The --progress row (see option_table.h) of a companion that shows the
// progress line on long work, tavlorn-diff's and tavlorn-find's. The
// includer #defines TAVLORN_PROGRESS_WORK before it: the roff lines of the
// manual page that say what the line tells of its work. A table header
// includes this among its rows, so it has no guard.
// clang-format off
TAVLORN_OPTION(progress, "progress", 0, required, "WHEN",
  TAVLORN_PROGRESS_HELP,
  "a progress line on long work", "(auto always never)", "",
  TAVLORN_PROGRESS_MANUAL_START TAVLORN_PROGRESS_WORK
  TAVLORN_PROGRESS_MANUAL_END)
// clang-format on
