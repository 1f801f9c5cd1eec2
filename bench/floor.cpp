// The least program that writes the same bytes as `tavlorn -nl FILE` with the
// default settings, one write() per line and nothing else: the floor under
// any dump that flushes every line. Files up to 4 GiB; no options.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace {

const char hex[] = "0123456789ABCDEF";
char input[1 << 16];
std::size_t inputStart, inputEnd;
int fd;

std::size_t take(unsigned char* out, std::size_t n) {
  std::size_t got = 0;
  while (got < n) {
    if (inputStart == inputEnd) {
      ssize_t r = read(fd, input, sizeof input);
      if (r <= 0) break;
      inputStart = 0;
      inputEnd = static_cast<std::size_t>(r);
    }
    std::size_t k = inputEnd - inputStart;
    if (k > n - got) k = n - got;
    std::memcpy(out + got, input + inputStart, k);
    inputStart += k;
    got += k;
  }
  return got;
}

void line(std::uint64_t offset, const unsigned char* b, std::size_t n,
          std::size_t pad, unsigned digits) {
  char text[256];
  char* p = text;
  for (unsigned i = digits; i-- > 0;) *p++ = hex[(offset >> (4 * i)) & 15];
  *p++ = 'h';
  *p++ = ':';
  *p++ = ' ';
  for (std::size_t i = 0; i < n; ++i) {
    *p++ = hex[b[i] >> 4];
    *p++ = hex[b[i] & 15];
    *p++ = ' ';
  }
  std::memset(p, ' ', pad);
  p += pad;
  for (std::size_t i = 0; i < n; ++i) *p++ = b[i] < 0x20 ? '.' : char(b[i]);
  *p++ = '\n';
  if (write(1, text, static_cast<std::size_t>(p - text)) < 0) _exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || (fd = open(argv[1], O_RDONLY)) < 0) return 4;
  off_t size = lseek(fd, 0, SEEK_END);
  lseek(fd, 0, SEEK_SET);
  std::uint64_t length = static_cast<std::uint64_t>(size);
  std::uint64_t width = length < 16 ? length : 16;
  unsigned char b[16];
  if (width == 0 || length < width) {
    line(0, b, take(b, length), 0, 8);
    return 0;
  }
  unsigned need = 0;
  for (std::uint64_t v = length; v; v >>= 4) ++need;
  unsigned digits = need > 8 ? need : 8;
  std::uint64_t full = length / width, rest = length % width, offset = 0;
  for (std::uint64_t i = 0; i < full; ++i, offset += width) {
    // Offsets wider than the field still print whole.
    unsigned d = digits;
    while (d < 16 && (offset >> (4 * d)) != 0) ++d;
    line(offset, b, take(b, width), 0, d);
  }
  if (rest) line(offset, b, take(b, rest), 3 * (width - rest), digits);
  return 0;
}
