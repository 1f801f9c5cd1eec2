/*
 * Builds failure reports and prints them as lines on a channel. A StatusText owns its malloc'd
 * characters, null standing for no text; appendText grows it, and writeStatus puts program, name,
 * text and system error together. Running out of memory shortens a message but never stops the
 * report.
 */
#include "io/status.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "io/number_text.h"
#include "platform/platform.h"

namespace tavlorn {

namespace {

char* copyOf(const char* chars) {
  if (chars == nullptr) return nullptr;
  std::size_t n = std::strlen(chars) + 1;
  char* copy = static_cast<char*>(std::malloc(n));
  if (copy) std::memcpy(copy, chars, n);
  return copy;
}

void writeLine(Channel& to, const char* program, const char* name) {
  if (program) {
    writeText(to, program);
    writeText(to, ": ");
  }
  if (name) writeText(to, name);
}

}  // namespace

// A deep copy, so that each object frees its own characters; if memory runs out the copy is empty.
StatusText::StatusText(const StatusText& other) : chars(copyOf(other.chars)) {}

StatusText::StatusText(StatusText&& other) noexcept : chars(other.chars) {
  other.chars = nullptr;
}

// Taking other by value serves both copy and move: the swap hands the old characters to the
// parameter, whose destructor frees them, and self-assignment works too.
StatusText& StatusText::operator=(StatusText other) noexcept {
  std::swap(chars, other.chars);
  return *this;
}

StatusText::~StatusText() { std::free(chars); }

void appendText(StatusText& text, const char* more) {
  std::size_t have = text.chars ? std::strlen(text.chars) : 0;
  std::size_t add = std::strlen(more);
  // Adding nothing allocates nothing, so an empty text stays null.
  if (add == 0) return;
  char* grown = static_cast<char*>(std::realloc(text.chars, have + add + 1));
  // A failed realloc leaves the old block untouched, so the text keeps what it had.
  if (grown == nullptr) return;
  std::memcpy(grown + have, more, add + 1);
  text.chars = grown;
}

void appendNumber(StatusText& text, std::uint64_t value) {
  char number[numberTextSize];
  appendText(text, numberText(number, value, false));
}

Status failure(Fault fault, const char* name, const char* text, int error) {
  Status status;
  status.fault = fault;
  status.name = name;
  appendText(status.text, text);
  status.error = error;
  return status;
}

void writeCause(Channel& to, const Status& status) {
  const char* text = textOf(status.text);
  writeText(to, text);
  if (status.error == 0) return;
  if (*text) writeText(to, ": ");
  writeText(to, platform::errorText(status.error));
}

void writeStatus(Channel& to, const char* program, const Status& status) {
  if (ok(status)) return;
  // Decides whether a colon follows the name, so that a status with neither text nor error ends
  // right after it.
  bool said = *textOf(status.text) || status.error;
  writeLine(to, program, status.name);
  if (status.name && said) writeText(to, ": ");
  writeCause(to, status);
  writeChar(to, '\n');
  // A second line, with the same program and name in front, appears only when after holds text.
  if (!status.after.chars) return;
  writeLine(to, program, status.name);
  if (status.name) writeText(to, ": ");
  writeText(to, status.after.chars);
  writeChar(to, '\n');
}

}  // namespace tavlorn
