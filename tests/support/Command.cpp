/*
 * Runs shell commands through std::system and reports how they ended.
 */
#include "tests/support/Command.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace salto::test {

bool HaveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

int RunCommand(const std::string& command, const std::filesystem::path& outputFile, std::string& output) {
  // std::system waits for the shell to finish, so the output file can be read back straight
  // afterwards.
  const int status = std::system((command + " >" + outputFile.string() + " 2>&1").c_str());
  std::ifstream in(outputFile);
  std::stringstream text;
  text << in.rdbuf();
  output = text.str();
  return WEXITSTATUS(status);
}

}  // namespace salto::test
