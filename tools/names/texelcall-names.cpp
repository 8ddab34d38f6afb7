// Writes every exported name of the library, one a line in strcmp order, to
// the file named by the argument (or to standard output). A C++ overload is
// listed under its linker name, followed by a tab and its signature.
#include <cstdio>

#include "texelcall/runtime.h"

int main(int argc, char** argv) {
  FILE* out = argc > 1 ? std::fopen(argv[1], "w") : stdout;
  if (!out) {
    std::fprintf(stderr, "texelcall-names: cannot write %s\n", argv[1]);
    return 1;
  }
  texelcall_symbol s;
  for (size_t i = 0; texelcall_symbol_at(i, &s); ++i) {
    if (s.signature)
      std::fprintf(out, "%s\t%s\n", s.name, s.signature);
    else
      std::fprintf(out, "%s\n", s.name);
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
