#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "base/json.h"
#include "base/tests/temp_dir.h"
#include "paths/paths.h"

namespace quillcut::testing {

// A temporary project root and data home, seen through its own surroundings. Fake processing scripts
// written with `script` record their argument list (script path first) in "argv.json".
class FakeProject {
 public:
  static constexpr const char* kSystemPython = "/usr/bin/python3";

  FakeProject() {
    variables_[paths::kResourceDirVariable] = root().string();
    variables_["XDG_DATA_HOME"] = (temp_.path() / "data").string();
    variables_["HF_HOME"] = (temp_.path() / "hf").string();
    std::filesystem::create_directories(data_dir());
    // The project's own environment is looked for first; the system interpreter starts
    // faster than a version manager's shim on the search path.
    if (std::filesystem::exists(kSystemPython)) {
      std::filesystem::create_directories(root() / ".venv" / "bin");
      std::filesystem::create_symlink(kSystemPython, root() / ".venv" / "bin" / "python3");
    }
  }

  std::filesystem::path root() const { return temp_.path() / "root"; }
  std::filesystem::path data_dir() const { return temp_.path() / "data" / "com.quillcut.app"; }
  const TempDir& temp() const { return temp_; }

  // Overrides (or, with nothing, hides) one variable the commands see.
  void set_variable(const std::string& name, std::optional<std::string> value) { variables_[name] = std::move(value); }

  paths::Surroundings surroundings() const {
    auto from = paths::process_surroundings();
    from.variable = [variables = variables_, real = from.variable](const char* name) -> std::optional<std::string> {
      const auto found = variables.find(name);
      return found != variables.end() ? found->second : real(name);
    };
    return from;
  }

  // A Python script at `relative` under the root whose body runs after the argument list is recorded.
  void script(const std::filesystem::path& relative, const std::string& body) const {
    temp_.write(root() / relative,
                "import json, os, sys\n"
                "with open(" + Json((root() / "argv.json").string()).dump() + ", 'w') as f: json.dump(sys.argv, f)\n" +
                    body);
  }

  // The recorded argument list after the script path.
  Json arguments() const {
    const std::string recorded = slurp(root() / "argv.json");
    if (recorded.empty()) return nullptr;
    Json argv = Json::parse(recorded);
    argv.erase(argv.begin());
    return argv;
  }

 private:
  TempDir temp_;
  std::map<std::string, std::optional<std::string>> variables_;
};

}  // namespace quillcut::testing
