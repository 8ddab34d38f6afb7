// Exported vectorised nearest sampled reads, stamped from the format list,
// the sampler configurations and the widths.
#include "soa/sample.h"
#include "texelcall/sample.h"

#define TC_SAMPLE_FAMILY NEAREST
#define TC_SAMPLE_LINEAR false
#define TC_SAMPLE_FORMAT(O, T, RET, LIN, SOA) TC_SAMPLE_FORMAT_ALL(O, T, RET)
#include "soa/sample_stamp.h"
