// A fresh folder under the system's temporary directory (TMPDIR or its default), for tests that
// run the program or write files as a user would.
#pragma once

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace varnok::testing_support {

// Creates "<temporary directory>/<prefix>XXXXXX" with mkdtemp; a folder that cannot be made
// throws, so no test writes into a folder it does not own.
inline std::filesystem::path makeTemporaryFolder(std::string_view prefix) {
  const std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr)
    throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
  return std::filesystem::path(name.data());
}

}  // namespace varnok::testing_support
