// The options every companion has, --help and --version: the last rows of
// each companion's option table (see option_table.h for the columns). The
// table header includes this one after its own rows, so it has no guard.
// clang-format off
TAVLORN_OPTION(help, "help", 'h', none, "",
  "show this help and exit",
  "show the option list", "", "- *",
  R"man(
Show the option list and end.
)man")
TAVLORN_OPTION(version, "version", 0, none, "",
  "show the version and exit",
  "show the version", "", "- *",
  R"man(
Show the version and end.
)man")
// clang-format on
