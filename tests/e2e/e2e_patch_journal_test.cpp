// End-to-end runs of tavlorn-patch against what it finds on the disk and
// what other runs do at the same time.
#include <gtest/gtest.h>
