// The race shim's hook for the other shims of its library: a call of
// `kind` on the file open on fd, which may be the chosen moment.
#pragma once

void raceAtDescriptor(const char* kind, int fd);
