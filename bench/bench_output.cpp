// Writing the result file after a recorded day: bytes per second and cost per record, into a
// file of the temporary folder and, for the formatting alone, into the null device.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "bench_model.hpp"
#include "runtime/text_file.hpp"

namespace {

using varnok::bench::Model;

// Arguments: model (0 the example, 1 the long river), target (0 a file, 1 the null device).
void BM_ResultFile(benchmark::State& state) {
  Model model(varnok::bench::exampleModel(state.range(0) == 0 ? "clearwater.inp" : "long_river.inp"));
  model.simulate(varnok::IntegrationMethod::RungeKutta, 1);
  varnok::Run& run = model.run;
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "varnok_bench_result.out";
  const std::string path = state.range(1) == 0 ? file.string() : "/dev/null";
  // The result file as the program writes it after the simulation.
  auto writeResult = [&run](const std::string& to) {
    varnok::TextFileWriter result;
    result.open(to);
    varnok::OUTPUT(result, run.outData, run.TOPO, run.TRIB, run.ELM, run.HW, run.rates, run.systemParams,
                   run.integration, run.evaluation, run.sources, run.counts, run.evaluation.loads);
    result.finish();
  };
  for (auto _ : state) writeResult(path);
  // The size and the records of one result file, written once more to be counted.
  writeResult(file.string());
  std::ifstream written(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
  std::filesystem::remove(file);
  const double records = static_cast<double>(std::count(text.begin(), text.end(), '\n'));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
  state.counters["bytes"] = static_cast<double>(text.size());
  state.counters["records"] = records;
  state.counters["per_record"] = varnok::bench::perUnit(records);
}
BENCHMARK(BM_ResultFile)
    ->ArgNames({"long_river", "null_device"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
