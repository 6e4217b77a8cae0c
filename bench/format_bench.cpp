// Writing 100000 formatted lines ("%6Lu %s\n") to a file through the shell's
// engine (handle 1 redirected to the file, as "dir > file" does) beside the
// C library's printf doing the same; prints the ratio.
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "core/format.h"

namespace {

constexpr int kLines = 100000;

std::string OutputFile() {
  static const std::string path = [] {
    std::string dir = "/tmp/kesh-format-benchXXXXXX";
    if (!::mkdtemp(dir.data())) std::abort();
    return dir + "/out.txt";
  }();
  return path;
}

// Points handle 1 at a fresh output file for one round.
class StdoutToFile {
 public:
  StdoutToFile() {
    std::fflush(stdout);
    saved_ = ::dup(1);
    const int fd = ::open(OutputFile().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, 1);
    ::close(fd);
  }
  ~StdoutToFile() {
    std::fflush(stdout);
    ::dup2(saved_, 1);
    ::close(saved_);
  }

 private:
  int saved_;
};

void KeshPrint(benchmark::State& state) {
  for (auto _ : state) {
    StdoutToFile redirect;
    kesh::BufferedOutput scope;  // as around every internal command
    for (int i = 0; i < kLines; ++i) kesh::Print("%6Lu %s\n", i, "file.txt");
  }
}
BENCHMARK(KeshPrint)->Unit(benchmark::kMillisecond);

// Outside a BufferedOutput scope every line is its own write.
void KeshPrintUnbuffered(benchmark::State& state) {
  for (auto _ : state) {
    StdoutToFile redirect;
    for (int i = 0; i < kLines; ++i) kesh::Print("%6Lu %s\n", i, "file.txt");
  }
}
BENCHMARK(KeshPrintUnbuffered)->Unit(benchmark::kMillisecond);

void LibcPrintf(benchmark::State& state) {
  for (auto _ : state) {
    StdoutToFile redirect;
    for (int i = 0; i < kLines; ++i) std::printf("%6lu %s\n", static_cast<unsigned long>(i), "file.txt");
  }
}
BENCHMARK(LibcPrintf)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_None) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    if (times_.count("KeshPrint") && times_.count("LibcPrintf") && times_["LibcPrintf"] > 0)
      std::printf("ratio kesh/printf: %.2f (goal: at most 2); without a BufferedOutput scope: %.2f\n",
                  times_["KeshPrint"] / times_["LibcPrintf"], times_["KeshPrintUnbuffered"] / times_["LibcPrintf"]);
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const std::string file = OutputFile();
  std::remove(file.c_str());
  ::rmdir(file.substr(0, file.rfind('/')).c_str());
  return 0;
}
