// Expands the companion's table header that TAVLORN_OPTION_TABLE names (a
// quoted path) into, at the place of this include:
//
//   enum class OptionId { ID, ... };    each row's ID, its place
//   constexpr OptionRow rows[] = {...};  the rows (see option_table.h)
//
// The includer is a companion's own file, in an unnamed namespace, with
// program/option_table.h included before (outside any namespace); once per
// file, hence no guard.

enum class OptionId {
#define TAVLORN_OPTION(id, ...) id,
#include TAVLORN_OPTION_TABLE
#undef TAVLORN_OPTION
};

constexpr ::tavlorn::OptionRow rows[] = {
#define TAVLORN_OPTION(id, name, letter, value, valueName, help, summary, \
                       complete, excludes, manual)                        \
  {name,      letter, ::tavlorn::OptionValue::value,                      \
   valueName, help,   ::tavlorn::sharedOf(name)},
#include TAVLORN_OPTION_TABLE
#undef TAVLORN_OPTION
};
