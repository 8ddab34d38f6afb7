// Inline samplers as clang compiles them: every combination of the three
// sampler fields, each handed to the test as the sampler value the compiled
// code carries and as the OR of the header's constants.
void texelcall_test_record_sampler(int index, sampler_t sampler, uint bits);

#define TC_SAMPLERS(X)                                                        \
  X(0, CLK_NORMALIZED_COORDS_FALSE, CLK_ADDRESS_NONE, CLK_FILTER_NEAREST)     \
  X(1, CLK_NORMALIZED_COORDS_FALSE, CLK_ADDRESS_CLAMP_TO_EDGE, CLK_FILTER_NEAREST) \
  X(2, CLK_NORMALIZED_COORDS_FALSE, CLK_ADDRESS_CLAMP, CLK_FILTER_NEAREST)    \
  X(3, CLK_NORMALIZED_COORDS_TRUE, CLK_ADDRESS_REPEAT, CLK_FILTER_NEAREST)    \
  X(4, CLK_NORMALIZED_COORDS_TRUE, CLK_ADDRESS_MIRRORED_REPEAT, CLK_FILTER_NEAREST) \
  X(5, CLK_NORMALIZED_COORDS_TRUE, CLK_ADDRESS_NONE, CLK_FILTER_LINEAR)       \
  X(6, CLK_NORMALIZED_COORDS_TRUE, CLK_ADDRESS_CLAMP_TO_EDGE, CLK_FILTER_LINEAR) \
  X(7, CLK_NORMALIZED_COORDS_TRUE, CLK_ADDRESS_CLAMP, CLK_FILTER_LINEAR)      \
  X(8, CLK_NORMALIZED_COORDS_TRUE, CLK_ADDRESS_REPEAT, CLK_FILTER_LINEAR)     \
  X(9, CLK_NORMALIZED_COORDS_TRUE, CLK_ADDRESS_MIRRORED_REPEAT, CLK_FILTER_LINEAR) \
  X(10, CLK_NORMALIZED_COORDS_FALSE, CLK_ADDRESS_CLAMP, CLK_FILTER_LINEAR)

#define TC_DECLARE(I, N, A, F) constant sampler_t sampler##I = N | A | F;
TC_SAMPLERS(TC_DECLARE)

__kernel void inline_samplers(void) {
#define TC_RECORD(I, N, A, F) texelcall_test_record_sampler(I, sampler##I, N | A | F);
  TC_SAMPLERS(TC_RECORD)
  // A sampler declared inside the kernel.
  const sampler_t local_sampler = CLK_NORMALIZED_COORDS_TRUE | CLK_ADDRESS_CLAMP_TO_EDGE | CLK_FILTER_NEAREST;
  texelcall_test_record_sampler(11, local_sampler,
                                CLK_NORMALIZED_COORDS_TRUE | CLK_ADDRESS_CLAMP_TO_EDGE | CLK_FILTER_NEAREST);
}
