// Runs the link test's calls once on zero inputs: the program links only if
// the archive defines every name they use.
#include <cstdio>

// Each entry point takes plain byte pointers, and main passes them the same few static buffers in
// turn, without looking at what they write. C linkage leaves parameter types out of the symbol
// name, so the linker cannot catch a signature that differs from its definition; change both
// together.
extern "C" void link_conversions(const unsigned char* in, unsigned char* out);
extern "C" void link_maths(const unsigned char* in, unsigned char* out, unsigned char* local);
extern "C" void link_common(const unsigned char* in, unsigned char* out);
extern "C" void link_integer(const unsigned char* in, unsigned char* out);
extern "C" void link_integer_unsigned(const unsigned char* in, unsigned char* out);
extern "C" void link_geometric(const unsigned char* in, unsigned char* out);
extern "C" void link_relational(const unsigned char* in, unsigned char* out);
extern "C" void link_vload(const unsigned char* in, unsigned char* out, unsigned char* local, const unsigned char* constant);
extern "C" void link_vload_half(const unsigned char* in, unsigned char* out, unsigned char* local,
                                const unsigned char* constant);
extern "C" void link_half_conversions(const unsigned char* in, unsigned char* out);
extern "C" void link_half_families(const unsigned char* in, unsigned char* out, unsigned char* local,
                                   const unsigned char* constant);
extern "C" void link_atomics(const unsigned char* in, unsigned char* out, unsigned char* local);

int main() {
  // Static storage zeroes the buffers. 128 bytes is the alignment of a double16, the widest OpenCL
  // vector, and 1024 bytes hold eight of them. Nothing is cleared between calls, so out and local
  // carry over earlier results.
  alignas(128) static unsigned char in[1024];
  alignas(128) static unsigned char out[1024];
  alignas(128) static unsigned char local[1024];
  link_conversions(in, out);
  link_maths(in, out, local);
  link_common(in, out);
  link_integer(in, out);
  link_integer_unsigned(in, out);
  link_geometric(in, out);
  link_relational(in, out);
  // The zero input doubles as the constant argument, as both parameters point to const.
  link_vload(in, out, local, in);
  link_vload_half(in, out, local, in);
  link_half_conversions(in, out);
  link_half_families(in, out, local, in);
  link_atomics(in, out, local);
  // Reached once every call has returned; the counts are fixed text.
  std::puts("1 passed, 0 failed");
  return 0;
}
