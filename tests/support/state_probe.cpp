// Deliberately stateful: the state audit is run on the archive of this file
// too, and must find every kind of writable state and run-time initialiser
// below, so that a clean result for the library means something.
int tc_probe_counter;               // zero-initialised data (.bss)
int tc_probe_value = 42;            // initialised data (.data)
thread_local int tc_probe_tls = 1;  // thread-local data (.tdata)
int tc_probe_init();
static int tc_probe_dynamic = tc_probe_init();  // a run-time initialiser (.init_array)
// The volatile read keeps an optimiser from evaluating the initialiser at
// compile time (clang folds a plain read of the zeroed counter).
int tc_probe_init() { return *static_cast<volatile int*>(&tc_probe_counter) + 1; }
int tc_probe_next() { return ++tc_probe_counter + tc_probe_value + tc_probe_tls + tc_probe_dynamic; }
