// Built into the same preloaded library as the close shim: while
// TAVLORN_SHORT_COPY is set, a copy by the kernel between two files moves
// at most that many bytes a call, as the kernel may, so that a long copy
// takes many calls, each from where the last one ended.
#include <dlfcn.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>

extern "C" ssize_t copy_file_range(int in, loff_t* inAt, int out, loff_t* outAt,
                                   size_t n, unsigned flags) {
  using CopyFn = ssize_t (*)(int, loff_t*, int, loff_t*, size_t, unsigned);
  static CopyFn real =
      reinterpret_cast<CopyFn>(dlsym(RTLD_NEXT, "copy_file_range"));
  const char* most = std::getenv("TAVLORN_SHORT_COPY");
  if (most) {
    size_t limit = static_cast<size_t>(std::strtoul(most, nullptr, 10));
    if (limit > 0 && n > limit) n = limit;
  }
  return real(in, inAt, out, outAt, n, flags);
}
