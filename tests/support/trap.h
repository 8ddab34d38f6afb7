// Resuming after trap_function's breakpoint, as a debugger does: a SIGTRAP
// handler that counts the traps and returns past the trap instruction.
// x86's int3 reports the address after itself; AArch64's brk reports its
// own, which the handler steps over.
#ifndef TEXELCALL_TESTS_SUPPORT_TRAP_H
#define TEXELCALL_TESTS_SUPPORT_TRAP_H

#include <signal.h>
#include <ucontext.h>

namespace tc_test {

inline int g_traps = 0;

inline void count_and_resume(int, siginfo_t*, void* context) {
  ++g_traps;
#if defined(__aarch64__)
  static_cast<ucontext_t*>(context)->uc_mcontext.pc += 4;
#else
  (void)context;
#endif
}

// From now on every SIGTRAP of this process is counted in g_traps and resumed.
inline void resume_traps() {
  struct sigaction action = {};
  action.sa_sigaction = count_and_resume;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTRAP, &action, nullptr);
}

}  // namespace tc_test

#endif
