// VARNOK: diurnal water quality of a steady-flow river network.
#include <iostream>
#include <string>

#include "varnok.hpp"

int main() {
  // Step 1 of the run (docs/ARCHITECTURE.md, "Flow of one run"); runProgram makes the others.
  const std::string exeDir = varnok::GETEXEDIRECTORY();
  return varnok::runProgram(exeDir, std::cout, std::cerr);
}
