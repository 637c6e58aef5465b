// VARNOK: diurnal water quality of a steady-flow river network.
#include <iostream>

#include "varnok.hpp"

int main() {
  const varnok::Path260 exeDir = varnok::GETEXEDIRECTORY();
  return varnok::runProgram(exeDir, std::cout, std::cerr);
}
