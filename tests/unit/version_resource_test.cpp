// The Windows programs carry their version, product name and copyright where
// Windows looks for them.
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>

#include <string>
#include <vector>

#include "version.h"

namespace {

// Reads the version resource out of each built program and compares it with the constants from
// version.h. For each program the test asks for the block's size, loads the block into info, then
// looks up strings through versionString and the binary version numbers through the root block.
// VerQueryValueA gives pointers into info, so the buffer must outlive them; versionString returns
// a copy, or an empty string when the lookup fails.
std::string versionString(const std::vector<char>& info, const char* name) {
  char* value = nullptr;
  UINT length = 0;
  std::string key = std::string("\\StringFileInfo\\040904B0\\") + name;
  if (!VerQueryValueA(info.data(), key.c_str(),
                      reinterpret_cast<void**>(&value), &length))
    return "";
  return std::string(value);
}

struct Program {
  const char* path;
  const char* name;
  const char* description;
};

// Every program names itself, the product and the one version.
TEST(VersionResource, NamesTheProductAndItsVersion) {
  const Program programs[] = {
      {TAVLORN_EXE_PATH, "tavlorn", "Hexadecimal dump of a file's byte range"},
      {TAVLORN_PATCH_EXE_PATH, "tavlorn-patch",
       "Writes an edited hexadecimal dump back into a file, checked"},
      {TAVLORN_DIFF_EXE_PATH, "tavlorn-diff",
       "Shows where two files differ, as hexadecimal dump lines"},
  };
  for (const Program& program : programs) {
    SCOPED_TRACE(program.name);
    // Zero means no version information could be read, for instance because the file is missing.
    // The ASSERT then ends the whole test, so later programs go unchecked.
    DWORD size = GetFileVersionInfoSizeA(program.path, nullptr);
    ASSERT_GT(size, 0u) << program.path;
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(program.path, 0, size, info.data()));
    EXPECT_EQ(versionString(info, "ProductName"), TAVLORN_PRODUCT_NAME);
    EXPECT_EQ(versionString(info, "ProductVersion"), TAVLORN_VERSION_TEXT);
    EXPECT_EQ(versionString(info, "FileVersion"), TAVLORN_VERSION_TEXT);
    EXPECT_EQ(versionString(info, "FileDescription"), program.description);
    EXPECT_EQ(versionString(info, "InternalName"), program.name);
    EXPECT_EQ(versionString(info, "OriginalFilename"),
              std::string(program.name) + ".exe");
    EXPECT_EQ(versionString(info, "LegalCopyright"),
              "Copyright (c) 2026 The " TAVLORN_PRODUCT_NAME
              " developers. MIT License.");

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\",
                               reinterpret_cast<void**>(&fixed), &length));
    // MAKELONG takes the low word first, so the major number lands in the high word: version 2.3.4
    // gives 0x00020003 here and 0x00040000 for the low half below.
    EXPECT_EQ(fixed->dwFileVersionMS,
              static_cast<DWORD>(
                  MAKELONG(TAVLORN_VERSION_MINOR, TAVLORN_VERSION_MAJOR)));
    EXPECT_EQ(fixed->dwFileVersionLS,
              static_cast<DWORD>(MAKELONG(0, TAVLORN_VERSION_PATCH)));
  }
}

}  // namespace
#endif
