// The library keeps no writable state: no member of the archive has a
// non-empty writable section (.data, .bss, thread-local data, ...) nor any
// run-time initialiser, so every function only reads its arguments, the
// descriptor and constant tables.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "nm.h"

namespace {

// Sanitizer instrumentation adds its own writable data and initialisers, so
// the audit runs on the uninstrumented builds.
#ifndef TEXELCALL_SANITIZED

struct Section {
  std::string member, name, flags;
  unsigned long size;
};

std::vector<Section> read_sections(const char* archive) {
  std::vector<Section> out;
  std::string member;
  for (const std::string& line : tc_test::command_lines(std::string(TEXELCALL_READELF) + " -SW " + archive + " 2>/dev/null")) {
    if (line.rfind("File: ", 0) == 0) {
      member = line.substr(6);
      continue;
    }
    // "  [ 3] .data   PROGBITS   0000000000000000 0000a1 000000 00  WA  0   0  1"
    size_t close = line.find(']');
    if (line.find("  [") != 0 || close == std::string::npos) continue;
    std::istringstream in(line.substr(close + 1));
    Section s;
    std::string type, addr, off, size, es;
    if (!(in >> s.name >> type >> addr >> off >> size >> es)) continue;
    // The column header and the null section (which has no name) are skipped.
    if (s.name == "Name" || s.name == "NULL") continue;
    std::string rest;
    std::getline(in, rest);
    std::istringstream r(rest);
    std::string first;
    r >> first;
    // Flags are letters; a section without flags shows its link number here.
    s.flags = (first.find_first_not_of("WAXMSILOGTCxoEDlp") == std::string::npos) ? first : "";
    s.size = std::stoul(size, nullptr, 16);
    s.member = member;
    out.push_back(s);
  }
  return out;
}

// Every piece of writable state or run-time initialisation in an archive.
std::vector<std::string> state_findings(const char* archive) {
  std::vector<std::string> found;
  for (const Section& s : read_sections(archive)) {
    const bool writable = s.flags.find('W') != std::string::npos && s.flags.find('A') != std::string::npos;
    // Relocated read-only data becomes read-only again after relocation.
    const bool relro = s.name.rfind(".data.rel.ro", 0) == 0;
    if (writable && !relro && s.size != 0) found.push_back(s.member + ": writable section " + s.name);
    // Initialiser tables, with or without a priority suffix (.init_array.00100).
    for (const char* init : {".init_array", ".preinit_array", ".ctors"})
      if (s.name.rfind(init, 0) == 0) found.push_back(s.member + ": run-time initialiser " + s.name);
    if (s.flags.find('T') != std::string::npos) found.push_back(s.member + ": thread-local section " + s.name);
  }
  return found;
}

void expect_no_state(const char* archive) {
  ASSERT_FALSE(read_sections(archive).empty()) << "readelf found no sections in " << archive;
  for (const std::string& f : state_findings(archive)) ADD_FAILURE() << f;
}

bool found(const std::vector<std::string>& findings, const std::string& what) {
  for (const std::string& f : findings)
    if (f.find(what) != std::string::npos) return true;
  return false;
}

TEST(State, LibraryHasNoWritableGlobalState) { expect_no_state(TEXELCALL_ARCHIVE); }

TEST(State, StandInsHaveNoWritableGlobalState) { expect_no_state(TEXELCALL_VMATH_ARCHIVE); }

// The audit finds state where there is some: the probe archive has zeroed,
// initialised and thread-local data and a run-time initialiser.
TEST(State, AuditFindsPlantedState) {
  const std::vector<std::string> f = state_findings(TEXELCALL_STATE_PROBE_ARCHIVE);
  EXPECT_TRUE(found(f, "writable section .bss")) << "zeroed data";
  EXPECT_TRUE(found(f, "writable section .data")) << "initialised data";
  EXPECT_TRUE(found(f, "thread-local section .tdata")) << "thread-local data";
  EXPECT_TRUE(found(f, "run-time initialiser .init_array")) << "dynamic initialisation";
}
#endif

}  // namespace
