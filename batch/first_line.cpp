/*
 * Hands another source's bytes on unchanged while checking that the input's first line is text;
 * once it has passed, reads go straight through. The position and the first three bytes are kept
 * in FirstLineCheck, so the line may arrive in pieces of any size.
 */
#include "batch/first_line.h"

namespace quindo {

long ReadCheckingFirstLine(void* context, char* out, std::size_t size) {
  auto* check = static_cast<FirstLineCheck*>(context);
  const long n = check->source(check->context, out, size);
  if (n <= 0 || check->passed) return n;
  for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i, ++check->seen) {
    const auto byte = static_cast<unsigned char>(out[i]);
    if (check->seen < sizeof check->first) {
      check->first[check->seen] = byte;
      const unsigned char lead = check->first[0];
      // Has to come before the NUL test below: for FF FE 61 00 the check passes at the second byte
      // and the 00 is not looked at.
      if (check->seen == 1 && ((lead == 0xFF && byte == 0xFE) || (lead == 0xFE && byte == 0xFF))) {
        check->passed = true;  // UTF-16
        return n;
      }
      if (check->seen == 2 && lead == 0xEF && check->first[1] == 0xBB && byte == 0xBF) {
        check->lineStart = 3;
        continue;
      }
    }
    if (byte == '\n' || byte == '\r') {
      check->passed = true;
      return n;
    }
    if (byte == 0) {
      check->failure = "the input is not CSV text: a NUL byte at byte " +
                       std::to_string(check->seen - check->lineStart + 1) + " of its first line";
      return -1;
    }
    if (check->seen - check->lineStart >= kCsvMaxRecordBytes) {
      check->failure = "the input is not CSV text: no line end in its first " +
                       std::to_string(kCsvMaxRecordBytes >> 20) + " MiB";
      return -1;
    }
  }
  return n;
}

bool RewindCheckingFirstLine(void* context) {
  auto* check = static_cast<FirstLineCheck*>(context);
  // If the line has not passed yet, the check begins again from the first byte.
  check->seen = 0;
  check->lineStart = 0;
  return check->rewind(check->context);
}

}  // namespace quindo
