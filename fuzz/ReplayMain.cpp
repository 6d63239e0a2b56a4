// The entry point of a fuzz target in the regular build: feeds the target
// every file named on the command line or lying in a folder named there (its
// seed corpus and the crash files kept beside it), each once, and fails when
// there was nothing to feed. A target that traps or trips a sanitizer ends
// the run, which fails the test that runs it.
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {
namespace fs = std::filesystem;

std::vector<fs::path> Inputs(int argc, char** argv) {
  std::vector<fs::path> inputs;
  for (int i = 1; i < argc; ++i) {
    const fs::path named(argv[i]);
    if (fs::is_directory(named)) {
      std::vector<fs::path> files;
      for (const fs::directory_entry& entry : fs::directory_iterator(named))
        if (entry.is_regular_file()) files.push_back(entry.path());
      std::sort(files.begin(), files.end());
      inputs.insert(inputs.end(), files.begin(), files.end());
    } else if (fs::is_regular_file(named)) {
      inputs.push_back(named);
    } else {
      std::fprintf(stderr, "%s: no such file or folder\n", argv[i]);
      std::exit(2);
    }
  }
  return inputs;
}
}  // namespace

int main(int argc, char** argv) {
  // A target may write the settings files: never the user's own.
  std::string folder;
  if (!getenv("VARNEL_WINDIR")) {
    folder = (fs::temp_directory_path() / "varnel-fuzz-replay-XXXXXX").string();
    if (!mkdtemp(folder.data())) return 2;
    setenv("VARNEL_WINDIR", folder.c_str(), 1);
  }
  const std::vector<fs::path> inputs = Inputs(argc, argv);
  if (inputs.empty()) {
    std::fprintf(stderr, "no inputs to replay\n");
    return 2;
  }
  for (const fs::path& path : inputs) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::fprintf(stderr, "%s (%zu bytes)\n", path.c_str(), bytes.size());
    // An empty input too comes at an address, as libFuzzer hands it over.
    static const uint8_t kNothing = 0;
    LLVMFuzzerTestOneInput(bytes.empty() ? &kNothing : reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  std::fprintf(stderr, "%zu inputs replayed\n", inputs.size());
  if (!folder.empty()) fs::remove_all(folder);
  return 0;
}
