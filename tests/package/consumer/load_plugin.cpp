// Loads the shared object named by argv[1] with dlopen (every symbol bound
// at once) and checks what its consumer_plugin_sample reads.
#include <dlfcn.h>

#include <cmath>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: load_plugin LIBRARY.so\n");
    return 2;
  }
  void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    std::printf("dlopen: %s\n", dlerror());
    return 1;
  }
  auto sample = reinterpret_cast<int (*)(float*)>(dlsym(lib, "consumer_plugin_sample"));
  if (!sample) {
    std::printf("dlsym: %s\n", dlerror());
    return 1;
  }
  float got[8];
  if (!sample(got)) {
    std::printf("the selection failed inside the shared object\n");
    return 1;
  }
  // (255, 51, 0, 255) read back, then (1.0, 0.2, 0.6, 0.0) written and read
  // back: 0.2 and 0.6 are stored as 51 and 153.
  const float want[8] = {1.0f, 51 / 255.0f, 0.0f, 1.0f, 1.0f, 51 / 255.0f, 153 / 255.0f, 0.0f};
  int failures = 0;
  for (int i = 0; i < 8; ++i)
    if (!(std::fabs(got[i] - want[i]) <= 1e-6f)) {
      std::printf("value %d: got %.9g, expected %.9g\n", i, got[i], want[i]);
      ++failures;
    }
  std::printf("%s: %s\n", failures ? "FAILED" : "ok", argv[1]);
  dlclose(lib);
  return failures ? 1 : 0;
}
