// Exported vectorised linear sampled reads of the filterable formats,
// stamped from the format list, the sampler configurations and the widths.
#include "soa/sample.h"
#include "texelcall/sample.h"

#define TC_SAMPLE_FAMILY LINEAR
#define TC_SAMPLE_LINEAR true
#define TC_SAMPLE_FORMAT(O, T, RET, LIN, SOA) TEXELCALL_IF(LIN, TC_SAMPLE_FORMAT_ALL(O, T, RET))
#include "soa/sample_stamp.h"
