// Runs the lines asked for, as the library's own main does, but exits non-zero when any of them failed: a line that
// could not measure what it names would otherwise leave a run that looks whole.

#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "engine/async/set_date.h"

namespace {

constexpr std::string_view kFormatFlag = "--benchmark_format=";

// Shows the runs as the format asked for does, and notes any that failed.
class FailureWatch : public benchmark::BenchmarkReporter {
 public:
  explicit FailureWatch(std::unique_ptr<benchmark::BenchmarkReporter> shown) : shown_(std::move(shown)) {}

  bool ReportContext(const Context& context) override { return shown_->ReportContext(context); }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (!run.error_occurred) continue;
      failed_ = true;
      std::cerr << "kest-bench: " << run.benchmark_name() << " failed: " << run.error_message << '\n';
    }
    shown_->ReportRuns(runs);
  }
  void Finalize() override { shown_->Finalize(); }

  bool Failed() const { return failed_; }

 private:
  std::unique_ptr<benchmark::BenchmarkReporter> shown_;
  bool failed_ = false;
};

std::unique_ptr<benchmark::BenchmarkReporter> ReporterFor(std::string_view format) {
  if (format == "json") return std::make_unique<benchmark::JSONReporter>();
  return std::make_unique<benchmark::ConsoleReporter>();
}

}  // namespace

int main(int argc, char** argv) {
  std::string_view format = "console";
  for (int i = 1; i < argc; ++i) {
    if (const std::string_view argument = argv[i]; argument.starts_with(kFormatFlag)) {
      format = argument.substr(kFormatFlag.size());
    }
  }
  if (format != "console" && format != "json") {
    std::cerr << "kest-bench: the format is console or json\n";
    return 1;
  }
  // No bench's windows or figures depend on the day it runs.
  try {
    kest::Clock::HoldToTheSetDate();
  } catch (const std::invalid_argument& error) {
    std::cerr << "kest-bench: " << error.what() << '\n';
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  FailureWatch watch(ReporterFor(format));
  benchmark::RunSpecifiedBenchmarks(&watch);
  benchmark::Shutdown();
  return watch.Failed() ? 1 : 0;
}
