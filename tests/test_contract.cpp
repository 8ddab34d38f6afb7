// The callback contract's fallbacks: trap_function, the UNDEFINED stubs and
// dummyFnc.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "bits.h"
#include "image.h"
#include "trap.h"
#include "texelcall/texelcall.h"

using namespace tc_test;

namespace {

struct ChildResult {
  std::string out;  // everything the child wrote to stdout
  int status = 0;   // waitpid status
};

// Runs body in a child whose stdout is a pipe.
template <class F>
ChildResult run_child(F body) {
  int fds[2];
  if (pipe(fds) != 0) ADD_FAILURE() << "pipe";
  fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], 1);
    close(fds[1]);
    body();
    fflush(stdout);
    _exit(0);
  }
  close(fds[1]);
  ChildResult r;
  char buf[256];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) r.out.append(buf, size_t(n));
  close(fds[0]);
  waitpid(pid, &r.status, 0);
  return r;
}

const std::string kLine = "***Runtime error: reached an uninitialized image function***\n";

TEST(TrapFunction, PrintsTheLineOnceThenStopsWithSigtrap) {
  void (*volatile slot)(void) = trap_function;  // as a runtime's slot holds it
  const ChildResult r = run_child([&] {
    slot();
    _exit(42);  // only reached if the trap did not stop the child
  });
  EXPECT_EQ(r.out, kLine);
  ASSERT_TRUE(WIFSIGNALED(r.status)) << "status " << r.status;
  EXPECT_EQ(WTERMSIG(r.status), SIGTRAP);
}

// Resumed after the trap (as a debugger would), it returns to its caller, and
// each call prints the line once.
TEST(TrapFunction, ReturnsWhenResumedAndPrintsOncePerCall) {
  const ChildResult r = run_child([] {
    resume_traps();
    trap_function();
    trap_function();
    _exit(g_traps);
  });
  EXPECT_EQ(r.out, kLine + kLine);
  ASSERT_TRUE(WIFEXITED(r.status)) << "status " << r.status;
  EXPECT_EQ(WEXITSTATUS(r.status), 2);
}

TEST(DummyFnc, ReturnsAndPrintsNothing) {
  void (*volatile slot)(void) = dummyFnc;
  const ChildResult r = run_child([&] { slot(); });
  EXPECT_EQ(r.out, "");
  ASSERT_TRUE(WIFEXITED(r.status));
  EXPECT_EQ(WEXITSTATUS(r.status), 0);
}

// The stubs read none of their arguments: null and inaccessible descriptor
// and data addresses are fine, and the outputs keep their contents.
TEST(UndefinedStubs, ReturnZerosAndTouchNothing) {
  GuardedBuffer guard(16);
  const auto* bad_image = reinterpret_cast<const ImageDescriptor*>(guard.poison());
  const int4 coords[] = {{0, 0, 0, 0}, {-1, INT32_MIN, 7, 3}};
  const float4 fcoords[] = {{0.5f, -2.0f, bitsf(0x7FC00000u), 1e30f}, {0, 0, 0, 0}};
  for (const ImageDescriptor* image : {static_cast<const ImageDescriptor*>(nullptr), bad_image})
    for (const void* data : {static_cast<const void*>(nullptr), static_cast<const void*>(guard.poison())}) {
      for (const int4& c : coords) {
        EXPECT_BITS(read_sample_UNDEFINED_QUAD_INT(c, image, data), (int4{0, 0, 0, 0}));
        EXPECT_BITS(read_sample_UNDEFINED_QUAD_FLOAT(c, image, data), (float4{0, 0, 0, 0}));
      }
      for (const float4& c : fcoords) {
        EXPECT_BITS(trans_coord_float_UNDEFINED(c, image), (int4{0, 0, 0, 0}));
        int4 c0 = {11, -12, 13, -14}, c1 = {-1, -2, -3, -4};
        EXPECT_BITS(trans_coord_float_float_UNDEFINED(c, image, &c0, &c1), (float4{0, 0, 0, 0}));
        EXPECT_BITS(c0, (int4{11, -12, 13, -14}));
        EXPECT_BITS(c1, (int4{-1, -2, -3, -4}));
        auto* bad_out = reinterpret_cast<int4*>(guard.poison());
        EXPECT_BITS(trans_coord_float_float_UNDEFINED(c, image, bad_out, nullptr), (float4{0, 0, 0, 0}));
      }
    }
}

}  // namespace
