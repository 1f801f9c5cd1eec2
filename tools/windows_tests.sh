#!/usr/bin/env bash
# Runs the tests against the Windows build under Wine: the unit tests as
# they are, and the end-to-end suite of the native build against the four
# .exe files. Run from the top of the sources after building both:
#
#   tools/windows_tests.sh [NATIVE_BUILD [WINDOWS_BUILD]]   (build, build-win)
#
# WINEPREFIX, when set, names the Wine prefix to use; by default a prefix
# inside the Windows build folder.
set -euo pipefail
native=${1:-build}
windows=${2:-build-win}
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
# No offer to install Wine's .NET and HTML engines: it would wait for an
# answer that never comes.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX=${WINEPREFIX:-$PWD/$windows/wine}
mkdir -p "$WINEPREFIX"
# One wine server for all the runs; the first start makes the prefix, and
# what Wine says while it does must not land in a test's output.
"$wineserver" -p
trap '"$wineserver" -k || true' EXIT
"$wine" "$windows/tavlorn.exe" -v >/dev/null 2>&1 || true

"$wine" "$windows/tests/tavlorn_unit_tests.exe" --gtest_brief=1
TAVLORN_TOOL_DIR="$PWD/$windows" TAVLORN_LAUNCHER=$wine TAVLORN_EOL=crlf \
  TAVLORN_PLATFORM=Win32 "$native/tests/tavlorn_e2e_tests" --gtest_brief=1
