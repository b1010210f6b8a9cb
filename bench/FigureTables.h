// FigureTables: the tables autoparts-bench prints after its benchmarks, and
// the times file that bench/scipy_components.py reads.
#pragma once

#include <cstdio>
#include <string>

#include "bench/ActivationSuite.h"

namespace bench {

// Times, passes, memory and scaling of every case that ran, as Markdown tables to `out`.
void printTables(const ActivationSuite& suite, FILE* out);

// DIR/times.tsv: each case's size and times. False with `*error` set when it cannot be written.
bool writeTimes(const ActivationSuite& suite, const std::string& dir, std::string* error);

}  // namespace bench
