// texelcall runtime helpers: what a device runtime needs to wire the leaf
// functions to its images. This header includes them all, one header per
// concern:
//
//  - texelcall/cl_values.h     the OpenCL values they take (orders, types,
//                              addressing and filter modes, image types);
//  - texelcall/lookup.h        every exported function and object by name;
//  - texelcall/capabilities.h  format capabilities, the format list and
//                              names, support per image type and access;
//  - texelcall/select.h        callback selection, the vectorised sampled
//                              reads and the batch entry;
//  - texelcall/sampler_bits.h  the codec of OpenCL C sampler values
//                              (header-only, shared with the built-ins);
//  - texelcall/sampler.h       the runtime's sampler decoder, encoder and
//                              mode names;
//  - texelcall/image_init.h    the image initialiser, array layers.
//
// The C++ wrapper (texelcall::select, Callbacks) is texelcall/cxx.h, which
// brings <cstdio> and an abort path and is included only by those who use it.
//
// Every helper that can fail returns a texelcall_status (texelcall/status.h)
// or has a texelcall_try_ form that does; NULL pointers and undefined flag
// bits are refused with a status, never dereferenced or ignored.
//
// These live in the separate archive texelcall_runtime; the leaf library
// itself has no state and no lookup of its own.
#ifndef TEXELCALL_RUNTIME_H
#define TEXELCALL_RUNTIME_H

#include "texelcall/capabilities.h"
#include "texelcall/cl_values.h"
#include "texelcall/descriptor.h"
#include "texelcall/image.h"
#include "texelcall/image_init.h"
#include "texelcall/lookup.h"
#include "texelcall/sampler.h"
#include "texelcall/sampler_bits.h"
#include "texelcall/select.h"
#include "texelcall/status.h"
#include "texelcall/types.h"
#include "texelcall/version.h"

#endif
