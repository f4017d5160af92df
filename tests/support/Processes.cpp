/*
 * Runs shell commands through popen and returns their output and exit status.
 */
#include "Processes.h"

#include <array>
#include <cstdio>

#include <sys/wait.h>

namespace testing_support {

ProcessResult RunCommand(const std::string& command) {
  ProcessResult r;
  FILE* p = popen(command.c_str(), "r");
  // The result still holds its defaults here: status -1 and no output.
  if (!p) return r;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  int st = pclose(p);
  // A shell ended by a signal has no exit code and gives -1.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

ProcessResult RunZarnock(const std::string& args, const std::string& stderrFile) {
  return RunCommand(std::string(ZARNOCK_BINARY) + " " + args + " 2>" + (stderrFile.empty() ? "/dev/null" : stderrFile));
}

std::string LastLine(const std::string& text) {
  // For "a\nb\n\n" end is 3 and start is 2, giving "b".
  auto end = text.find_last_not_of('\n');
  if (end == std::string::npos) return "";
  auto start = text.rfind('\n', end);
  start = start == std::string::npos ? 0 : start + 1;
  return text.substr(start, end - start + 1);
}

}  // namespace testing_support
