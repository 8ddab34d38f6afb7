// The symbol and section listings of built files, as binutils prints them:
// one reader of a command's output and one parser of nm's lines. The test
// programs get the tools' paths as TEXELCALL_NM and TEXELCALL_READELF.
#ifndef TEXELCALL_TESTS_NM_H
#define TEXELCALL_TESTS_NM_H

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace tc_test {

// Every line that a shell command prints, without its line end; none if the
// command cannot be started. *status (if given) gets pclose's status, -1 when
// the command did not start.
inline std::vector<std::string> command_lines(const std::string& command, int* status = nullptr) {
  std::vector<std::string> out;
  if (status) *status = -1;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  std::string line;
  char buf[4096];
  while (fgets(buf, sizeof buf, p)) {
    line += buf;
    if (line.empty() || line.back() != '\n') continue;  // a longer line goes on
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    out.push_back(line);
    line.clear();
  }
  if (!line.empty()) out.push_back(line);
  const int closed = pclose(p);
  if (status) *status = closed;
  return out;
}

struct NmSymbol {
  std::string name;  // demangled with nm's -C
  char type;         // nm's letter: T, t, R, D, B, U, w, W, v, V, ...
  bool has_value;    // undefined symbols have none
  unsigned long long value;
  bool undefined() const { return type == 'U'; }
  bool weak() const { return type == 'w' || type == 'W' || type == 'v' || type == 'V'; }
};

// nm's symbols of a file (every member of an archive; several files may be
// named, separated by spaces), with nm's options (-g: global symbols only,
// -C: demangled, --defined-only, -u). *status as for command_lines. Lines are
// "<16 hex digits> <type> <name>", or 16 spaces in place of the value;
// member headers and blank lines are skipped. A demangled name may hold
// spaces.
inline std::vector<NmSymbol> nm_symbols(const std::string& file, const std::string& options = "-g",
                                        int* status = nullptr) {
  std::vector<NmSymbol> out;
  const std::string command = std::string(TEXELCALL_NM) + " " + options + " " + file + " 2>/dev/null";
  for (const std::string& line : command_lines(command, status)) {
    if (line.size() < 20 || line[16] != ' ' || line[18] != ' ') continue;
    NmSymbol s;
    s.type = line[17];
    s.name = line.substr(19);
    s.has_value = line[0] != ' ';
    s.value = s.has_value ? std::strtoull(line.substr(0, 16).c_str(), nullptr, 16) : 0;
    out.push_back(s);
  }
  return out;
}

}  // namespace tc_test

#endif
