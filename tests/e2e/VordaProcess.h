// Runs the vorda program as a process in a fresh folder and collects its exit
// code, standard output and standard error.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TestDirs.h"

struct TRun {
  int ExitCode = -1;
  std::string Out, Err;
};

class VordaProcessTest : public ::testing::Test {
protected:
  std::string Program(const std::string& name, const std::string& text) {
    const auto path = Dir / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  TRun Vorda(const std::vector<std::string>& args) {
    std::string command = "LC_ALL=C.UTF-8 " + Quoted(VORDA_PATH);
    for (const auto& arg : args) command += " " + Quoted(arg);
    command += " >" + Quoted((Dir / "out").string()) + " 2>" + Quoted((Dir / "err").string()) + " </dev/null";
    TRun run;
    const int status = std::system(command.c_str());
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.Out = Slurp(Dir / "out");
    run.Err = Slurp(Dir / "err");
    return run;
  }

  // The program inherits the settings folder, so it never sees the user's own.
  vorda::test::TTempDir Temp{"vorda_e2e"};
  vorda::test::TSettingsDir Settings{Temp / "config"};
  const std::filesystem::path Dir = Temp.Path();

  static std::string Quoted(const std::string& arg) {
    std::string result = "'";
    for (char c : arg) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
  }
  static std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};
