#include "io/status.h"

#include <utility>

#include "platform/platform.h"

namespace tavlorn {

namespace {

void writeLine(Channel& to, const char* program, const char* name,
               const std::string& text) {
  if (program) {
    writeText(to, program);
    writeText(to, ": ");
  }
  if (name) {
    writeText(to, name);
    if (!text.empty()) writeText(to, ": ");
  }
  writeBytes(to, text.data(), text.size());
  writeChar(to, '\n');
}

}  // namespace

Status failure(Fault fault, const char* name, std::string text, int error) {
  Status status;
  status.fault = fault;
  status.name = name;
  status.text = std::move(text);
  status.error = error;
  return status;
}

std::string withCause(std::string text, int error) {
  if (!error) return text;
  if (!text.empty()) text += ": ";
  return text + platform::errorText(error);
}

void writeStatus(Channel& to, const char* program, const Status& status) {
  if (ok(status)) return;
  writeLine(to, program, status.name, withCause(status.text, status.error));
  if (!status.after.empty()) writeLine(to, program, status.name, status.after);
}

}  // namespace tavlorn
