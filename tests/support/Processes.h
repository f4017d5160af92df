#pragma once
// Running programs from tests: shell commands and the built zarnock binary.

#include <string>

namespace testing_support {

struct ProcessResult {
  int status = -1;  // exit status, -1 when it did not exit normally
  std::string out;  // what it wrote on stdout
};

/// Runs a shell command and collects its stdout (redirect stderr in the command).
ProcessResult RunCommand(const std::string& command);
/// Runs the built zarnock with `args`; its stderr goes to `stderrFile`
/// ("" discards it).
ProcessResult RunZarnock(const std::string& args, const std::string& stderrFile = "");
/// The last non-empty line of a program's output.
std::string LastLine(const std::string& text);

}  // namespace testing_support
