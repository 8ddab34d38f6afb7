// Configure-time probe: prints the level of the build machine, so that the
// build knows which levels' tests it can run.
#include <cstdio>

#include "texelcall/arch.h"

int main() {
  std::fputs(texelcall_detect_arch(), stdout);
  return 0;
}
