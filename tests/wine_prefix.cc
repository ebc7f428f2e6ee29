#include "wine_prefix.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "byte_writer.h"
#include "run_tool.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> DeviceNames() {
  std::vector<std::string> names;
  for (int i = 1; i <= 9; ++i) names.push_back("com" + std::to_string(i));
  for (int i = 1; i <= 3; ++i) names.push_back("lpt" + std::to_string(i));
  return names;
}

// Fills `dir` with prefix/, the prefix, and devices/, the files its devices write to.
void MakePrefix(const TTempDir& dir) {
  const char* shared = std::getenv("WINEPREFIX");
  const char* home = std::getenv("HOME");
  fs::path source = shared ? fs::path(shared) : fs::path(home ? home : "") / ".wine";
  fs::path prefix = dir / "prefix", devices = dir / "devices";
  fs::create_directories(prefix / "dosdevices");
  fs::create_directories(devices);
  // The timestamp tells wine that the prefix is up to date, so it does not rebuild it.
  for (const char* file : {".update-timestamp", "user.reg", "userdef.reg"})
    fs::copy_file(source / file, prefix / file);
  fs::create_directory_symlink(source / "drive_c", prefix / "drive_c");
  fs::create_directory_symlink("../drive_c", prefix / "dosdevices" / "c:");
  fs::create_directory_symlink("/", prefix / "dosdevices" / "z:");
  // Wine's mount manager links the serial and parallel ports it finds to their COM and LPT
  // names at start-up; the values of the key Ports come first, so each device name is
  // bound to its file there.
  std::string ports;
  for (const std::string& name : DeviceNames()) {
    std::string file = (devices / name).string();
    ASSERT_TRUE(WriteFileBytes(file, ""));
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    ports += "\"" + upper + "\"=\"" + file + "\"\n";
  }
  std::string registry = ReadFileBytes((source / "system.reg").string());
  size_t key = registry.find("\n[Software\\\\Wine\\\\Ports]");
  ASSERT_NE(key, std::string::npos) << "no Ports key in " << source / "system.reg";
  size_t values = registry.find('\n', key + 1) + 1;
  if (registry.compare(values, 6, "#time=") == 0) values = registry.find('\n', values) + 1;
  registry.insert(values, ports);
  ASSERT_TRUE(WriteFileBytes((prefix / "system.reg").string(), registry));
}

}  // namespace

TWinePrefix::TWinePrefix() { MakePrefix(Dir); }

TWinePrefix::~TWinePrefix() { RunTool("wineserver -k", {}, Dir.Path, ShellPrefix()); }

std::string TWinePrefix::ShellPrefix() const {
  return "WINEPREFIX='" + (Dir / "prefix") + "'";
}

std::vector<std::string> TWinePrefix::DeviceWrites() const {
  std::vector<std::string> writes;
  for (const std::string& name : DeviceNames()) {
    std::string bytes = ReadFileBytes(Dir / ("devices/" + name));
    if (!bytes.empty()) writes.push_back(name + "=" + bytes);
  }
  return writes;
}
