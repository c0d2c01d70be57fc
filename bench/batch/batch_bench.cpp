// Throughput and peak memory of `quindo --batch` over generated rows, side by side in one run with
// the floor (quindo_batch_floor: the same CSV reader and writer, nothing computed) and with the
// same three equations in pandas and numpy. Prints the median of three passes of each: rows per
// second, peak resident memory and the ratios, the batch both from a file and from a pipe; nothing
// here decides whether a figure is good enough.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "vc/spline_table.h"

namespace {

struct Measured {
  double seconds = 0;
  long peakKilobytes = 0;
  int status = -1;
};

// Copies the file into the pipe's writing end, in a process of its own, and exits.
void Feed(const std::string& path, int pipeOut) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) _exit(2);
  char piece[64 * 1024];
  std::size_t n = 0;
  while ((n = std::fread(piece, 1, sizeof piece, f)) > 0) {
    for (std::size_t done = 0; done < n;) {
      const ssize_t w = write(pipeOut, piece + done, n - done);
      if (w <= 0) _exit(2);
      done += static_cast<std::size_t>(w);
    }
  }
  _exit(0);
}

// Runs the command to its end, with its output thrown away; wall time and peak resident memory
// (of the command alone). With `pipeFrom`, the command's standard input is a pipe that a second
// process fills from that file, so that the input cannot be read twice.
Measured RunCommand(const std::vector<std::string>& command, const std::string& pipeFrom = "") {
  std::vector<char*> argv;
  for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  Measured m;
  int ends[2] = {-1, -1};
  if (!pipeFrom.empty() && pipe(ends) != 0) return m;
  const auto start = std::chrono::steady_clock::now();
  pid_t feeder = -1;
  if (!pipeFrom.empty()) {
    feeder = fork();
    if (feeder == 0) {
      close(ends[0]);
      Feed(pipeFrom, ends[1]);
    }
  }
  const pid_t pid = fork();
  if (pid == 0) {
    if (!pipeFrom.empty()) {
      dup2(ends[0], 0);
      close(ends[0]);
      close(ends[1]);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (!pipeFrom.empty()) {
    close(ends[0]);
    close(ends[1]);
  }
  struct rusage usage {};
  const bool waited = pid > 0 && wait4(pid, &m.status, 0, &usage) == pid;
  int feederStatus = 0;
  if (feeder > 0) waitpid(feeder, &feederStatus, 0);
  if (!waited) return m;
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  m.peakKilobytes = usage.ru_maxrss;
  if (feeder > 0 && !(WIFEXITED(feederStatus) && WEXITSTATUS(feederStatus) == 0)) m.status = -1;
  return m;
}

void WriteRows(const std::string& path, long rows) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::perror(path.c_str());
    std::exit(2);
  }
  std::mt19937 random(20141);
  std::fputs("id,sex,age,height,vc,steroid,ae_history,vc_le_80,uip_ipf,kl6_gt_1000,surgery,note\n",
             f);
  const auto pick = [&](unsigned n) { return static_cast<unsigned>(random() % n); };
  for (long i = 0; i < rows; ++i) {
    const char sex = pick(2) ? 'M' : 'F';
    const unsigned age = 17 + pick(74), height = 140 + pick(50), tenths = pick(10);
    const unsigned vc = 1500 + pick(4500);
    std::fprintf(f, "P%07ld,%c,%u,%u.%u,%u", i, sex, age, height, tenths, vc);
    for (int factor = 2; factor <= 7; ++factor) std::fprintf(f, ",%u", pick(2));
    std::fprintf(f, ",%s\n", i % 10 == 0 ? "\"seen twice, \"\"stable\"\"\"" : "");
  }
  std::fclose(f);
}

void WriteSpline(const std::string& path) {
  quindo::SplineTable table;
  quindo::LoadSplineTable(table);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::exit(2);
  std::fputs("age,male,female\n", f);
  for (int age = 0; age < quindo::kSplineRowCount; ++age) {
    const auto& row = table.cells[static_cast<std::size_t>(age)];
    const std::string& male = row[quindo::kSplineMaleColumn];
    const std::string& female = row[quindo::kSplineFemaleColumn];
    std::fprintf(f, "%d,%s,%s\n", age, male.empty() ? "0" : male.c_str(),
                 female.empty() ? "0" : female.c_str());
  }
  std::fclose(f);
}

constexpr int kPasses = 3;

// The pass with the median time (its own peak memory goes with it).
Measured Median(std::vector<Measured> runs) {
  std::sort(runs.begin(), runs.end(),
            [](const Measured& a, const Measured& b) { return a.seconds < b.seconds; });
  return runs[runs.size() / 2];
}

void Report(const char* name, const Measured& m, long rows) {
  std::printf("%-28s %7.3f s %10.0f rows/s %8.1f MB peak%s\n", name, m.seconds,
              m.seconds > 0 ? rows / m.seconds : 0, m.peakKilobytes / 1024.0,
              WIFEXITED(m.status) && WEXITSTATUS(m.status) <= 1 ? "" : "   (FAILED)");
}

double Ratio(double a, double b) { return b > 0 ? a / b : 0; }

}  // namespace

int main(int argc, char** argv) {
  const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
  char dirTemplate[] = "/tmp/quindo-batch-bench-XXXXXX";
  const char* dir = mkdtemp(dirTemplate);
  if (!dir || rows <= 0) {
    std::fputs("usage: quindo_batch_bench [ROWS]\n", stderr);
    return 2;
  }
  const std::string in = std::string(dir) + "/in.csv";
  const std::string spline = std::string(dir) + "/spline.csv";
  const std::string out = std::string(dir) + "/out.csv";
  WriteRows(in, rows);
  WriteSpline(spline);
  std::printf("%ld generated rows (%s); one warm-up pass, then the median of %d passes of each\n",
              rows, in.c_str(), kPasses);

  const std::vector<std::string> quindoCommand = {QUINDO_BINARY, "--batch", "--quiet", in,
                                                  "-o",          out};
  const std::vector<std::string> quindoPipeCommand = {QUINDO_BINARY, "--batch", "--quiet", "-o",
                                                      out};
  const std::vector<std::string> floorCommand = {QUINDO_FLOOR_BINARY, in, out};
  const std::vector<std::string> pandasCommand = {QUINDO_PYTHON, QUINDO_PANDAS_SCRIPT, in, spline,
                                                  out};
  RunCommand(floorCommand);
  RunCommand(quindoCommand);
  // The three alternate, so that a change in the machine's load falls on all of them alike.
  std::vector<Measured> floors, quindos, quindoPipes, pandases;
  for (int pass = 0; pass < kPasses; ++pass) {
    floors.push_back(RunCommand(floorCommand));
    quindos.push_back(RunCommand(quindoCommand));
    quindoPipes.push_back(RunCommand(quindoPipeCommand, in));
    pandases.push_back(RunCommand(pandasCommand));
  }
  const Measured floor = Median(floors);
  const Measured quindo = Median(quindos);
  const Measured quindoPipe = Median(quindoPipes);
  const Measured pandas = Median(pandases);
  Report("quindo --batch", quindo, rows);
  Report("quindo --batch from a pipe", quindoPipe, rows);
  Report("floor (read and write only)", floor, rows);
  Report("pandas and numpy", pandas, rows);
  std::printf(
      "quindo --batch: %.2fx the throughput of pandas, %.2fx the time of the floor, "
      "%.1f MB peak from a file, %.1f MB from a pipe\n",
      Ratio(pandas.seconds, quindo.seconds), Ratio(quindo.seconds, floor.seconds),
      quindo.peakKilobytes / 1024.0, quindoPipe.peakKilobytes / 1024.0);
  std::remove(in.c_str());
  std::remove(spline.c_str());
  std::remove(out.c_str());
  rmdir(dir);
  return 0;
}
