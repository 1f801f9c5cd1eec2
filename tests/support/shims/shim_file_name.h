// For the preloaded shims: whether an open descriptor's file has a name.
#pragma once

// True when the file open on fd is named `name` (its last path part).
bool descriptorNames(int fd, const char* name);
