// The benchmarks' main (kvxBenchCheck.h): exits 1 when a benchmark did not do its work.
#include "kvxBenchCheck.h"

int main(int argc, char** argv) { return kvxbench::runBenchmarks(argc, argv); }
