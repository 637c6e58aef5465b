// Every example model, run as a user runs it under each of the three integration methods: the
// model is accepted and the run ends normally, with nothing in err.log and exit status 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "example_models.hpp"

namespace {

using namespace varnok::testing;

struct ExampleRun {
  std::string model;   // file name in the examples folder
  std::string method;  // integration method written into record 4
};

// The parameter as GoogleTest lists it: "network.inp under Adaptive step".
void PrintTo(const ExampleRun& run, std::ostream* os) { *os << run.model << " under " << run.method; }

std::vector<ExampleRun> exampleRuns() {
  std::vector<std::string> models;
  for (const auto& entry : fs::directory_iterator(VARNOK_EXAMPLES_DIR))
    if (entry.path().extension() == ".inp") models.push_back(entry.path().filename().string());
  std::sort(models.begin(), models.end());
  std::vector<ExampleRun> runs;
  for (const std::string& model : models)
    for (const char* method : kMethods) runs.push_back({model, method});
  return runs;
}

std::string testName(const ::testing::TestParamInfo<ExampleRun>& info) {
  std::string name = info.param.model.substr(0, info.param.model.rfind('.')) + "_" + info.param.method;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

class Example : public ::testing::TestWithParam<ExampleRun> {};

TEST_P(Example, RunsWithoutAMessage) {
  const ExampleRun& run = GetParam();
  const ExampleResult example = runExample(run.model, run.method);
  ASSERT_TRUE(example.methodFound) << run.model << ": record 4 names no integration method";
  const RunResult& r = example.run;
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(example.errLog, "");
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("\n elapsed time: "), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Examples, Example, ::testing::ValuesIn(exampleRuns()), testName);

TEST(Examples, TheShippedModelsAreThere) {
  for (const char* model : {"single_reach.inp", "network.inp", "long_river.inp", "clearwater.inp"})
    EXPECT_TRUE(fs::exists(fs::path(VARNOK_EXAMPLES_DIR) / model)) << model;
}

}  // namespace
