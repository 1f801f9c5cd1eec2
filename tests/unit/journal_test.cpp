// The journal of an in-place patch, written and judged in-process.
#include <gtest/gtest.h>
