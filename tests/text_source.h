// A CsvSource over text held elsewhere, for the tests of the CSV reader and the batch: it hands
// the text out `chunk` bytes at a time, so that every refill of the reader can be put anywhere.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace quindo {

struct TextSource {
  std::string_view text;
  std::size_t chunk = std::size_t{1} << 16;
  std::size_t pos = 0;
  bool failAtEnd = false;  // the read after the last byte reports an error
};

inline long ReadTextSource(void* context, char* out, std::size_t size) {
  auto* s = static_cast<TextSource*>(context);
  if (s->pos == s->text.size() && s->failAtEnd) return -1;
  const std::size_t n = std::min({size, s->chunk, s->text.size() - s->pos});
  std::memcpy(out, s->text.data() + s->pos, n);
  s->pos += n;
  return static_cast<long>(n);
}

}  // namespace quindo
