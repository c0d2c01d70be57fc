// The floor of the batch bench: the same CSV reader and writer pass every row through unchanged,
// with no checks and no equations, from a file to a file.
#include <cstdio>
#include <string>

#include "batch/batch.h"
#include "batch/csv_reader.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: quindo_batch_floor IN.csv OUT.csv\n", stderr);
    return 2;
  }
  std::FILE* in = std::fopen(argv[1], "rb");
  std::FILE* out = std::fopen(argv[2], "wb");
  if (!in || !out) return 2;
  quindo::CsvReader reader = quindo::MakeCsvReader(quindo::ReadFromStdioFile, in);
  quindo::CsvRecord record;
  std::string text;
  while (quindo::ReadCsvRecord(reader, record)) {
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
      if (i > 0) text += ',';
      quindo::AppendCsvField(text, record.fields[i]);
    }
    text += "\r\n";
    if (text.size() >= 64 * 1024) {
      std::fwrite(text.data(), 1, text.size(), out);
      text.clear();
    }
  }
  std::fwrite(text.data(), 1, text.size(), out);
  std::fclose(in);
  return std::fclose(out) == 0 && !reader.readFailed ? 0 : 1;
}
