// ToolRuns: the autoparts tool run whole by the file benchmarks, with the
// time of each of its steps as its --timings line gives them.
//
// Each run is a child process (ProcessFigures), its messages in a log file
// whose last line is the tool's account of its steps: "autoparts: read
// 0.412 s, records 0.051 s, run 0.988 s, write 0.301 s; peak memory ...".
// The steps are read by name, so a step added to the line shows up here
// too. POSIX only.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "bench/ProcessFigures.h"

class ToolRuns {
 public:
  // Runs of `label`: the tool on `input`, written to `output`, with `extra`
  // arguments and the variables of `environment` (NAME=VALUE) set for it.
  ToolRuns(std::string label, std::string input, std::string output, std::vector<std::string> extra,
           std::vector<std::string> environment = {})
      : label_(std::move(label)),
        input_(std::move(input)),
        output_(std::move(output)),
        extra_(std::move(extra)),
        environment_(std::move(environment)) {}

  // The tool's runs that `options` ask for, on `input` written to `output`:
  // the plain run, and one with --huge-pages when the options say so.
  static std::vector<ToolRuns> forOptions(const FileBenchOptions& options, const std::string& input,
                                          const std::string& output);

  // One more run, measured; its steps read from its log.
  void run(const char* tool, const char* module);
  const std::vector<ProcessFigures>& figures() const { return figures_; }
  const std::string& label() const { return label_; }
  // The steps by name with the least time each took over the runs, in the line's order.
  std::vector<std::pair<std::string, double>> bestSteps() const;
  // The steps of every run, one line each, as the tool printed them.
  const std::vector<std::string>& lines() const { return lines_; }
  // One row: the label, the best time and peak memory, the best of each step.
  void print(int labelWidth) const;

  // "NAME N.NNN s" pairs of a --timings line, in order.
  static std::vector<std::pair<std::string, double>> stepsOf(const std::string& line);
  // The last line of a text file, without its ending.
  static std::string lastLine(const std::string& path);

 private:
  std::string label_;                     // what the runs are, in tables
  std::string input_, output_;            // the tool's input and output files
  std::vector<std::string> extra_;        // further arguments, such as --huge-pages
  std::vector<std::string> environment_;  // NAME=VALUE set in the tool's process
  std::vector<ProcessFigures> figures_;   // one per run
  std::vector<std::string> lines_;        // the --timings line of each run
};

inline std::vector<ToolRuns> ToolRuns::forOptions(const FileBenchOptions& options,
                                                  const std::string& input,
                                                  const std::string& output) {
  std::vector<ToolRuns> tools = {
      ToolRuns("autoparts (read, run, write)", input, output, options.toolArguments(false))};
  if (options.hugePages) {
    tools.emplace_back("autoparts --huge-pages", input, output, options.toolArguments(true));
  }
  return tools;
}

inline void ToolRuns::run(const char* tool, const char* module) {
  const std::string log = output_ + ".log";
  figures_.push_back(ProcessFigures::measure([&] {
    // The tool's messages, its account of its steps last, go to the log.
    const int file = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file >= 0) ::dup2(file, STDERR_FILENO);
    for (const std::string& variable : environment_) {
      const size_t equals = variable.find('=');
      if (equals != std::string::npos) {
        ::setenv(variable.substr(0, equals).c_str(), variable.c_str() + equals + 1, 1);
      }
    }
    std::vector<const char*> args = {tool, "--module",      module,     input_.c_str(),
                                     "-o", output_.c_str(), "--timings"};
    for (const std::string& arg : extra_) args.push_back(arg.c_str());
    return execProgram(args);
  }));
  lines_.push_back(lastLine(log));
  std::remove(log.c_str());
  std::remove(output_.c_str());
}

inline void ToolRuns::print(int labelWidth) const {
  if (figures_.empty()) return;
  const ProcessFigures best = ProcessFigures::best(figures_);
  std::printf("%-*s %8.3f %10.1f%s\n", labelWidth, label_.c_str(), best.seconds, best.peakMb,
              best.status == 0 ? "" : "  (failed)");
  std::printf("%-*s  steps:", labelWidth, "");
  for (const auto& step : bestSteps()) std::printf(" %s %.3f s", step.first.c_str(), step.second);
  std::printf("\n");
}

inline std::vector<std::pair<std::string, double>> ToolRuns::bestSteps() const {
  std::vector<std::pair<std::string, double>> best;
  for (const std::string& line : lines_) {
    for (const auto& step : stepsOf(line)) {
      auto it = best.begin();
      while (it != best.end() && it->first != step.first) ++it;
      if (it == best.end()) {
        best.push_back(step);
      } else if (step.second < it->second) {
        it->second = step.second;
      }
    }
  }
  return best;
}

inline std::vector<std::pair<std::string, double>> ToolRuns::stepsOf(const std::string& line) {
  // The steps stand before the first ';', each "name seconds s", split by ", ".
  std::vector<std::pair<std::string, double>> steps;
  const size_t colon = line.find(": ");
  const std::string body =
      line.substr(colon == std::string::npos ? 0 : colon + 2,
                  line.find(';') - (colon == std::string::npos ? 0 : colon + 2));
  size_t at = 0;
  while (at < body.size()) {
    size_t end = body.find(", ", at);
    if (end == std::string::npos) end = body.size();
    const std::string step = body.substr(at, end - at);
    const size_t space = step.rfind(' ', step.size() >= 2 ? step.size() - 3 : 0);
    if (space != std::string::npos && step.size() > 2 &&
        step.compare(step.size() - 2, 2, " s") == 0) {
      steps.emplace_back(step.substr(0, space), std::atof(step.c_str() + space + 1));
    }
    at = end + 2;
  }
  return steps;
}

inline std::string ToolRuns::lastLine(const std::string& path) {
  std::string last;
  if (FILE* file = std::fopen(path.c_str(), "r")) {
    char line[1024];
    while (std::fgets(line, sizeof line, file) != nullptr) last = line;
    std::fclose(file);
  }
  while (!last.empty() && last.back() == '\n') last.pop_back();
  return last;
}
