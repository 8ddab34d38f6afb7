// texelcall: the image-access library of a CPU OpenCL device.
// Including this header declares every exported function and object.
#ifndef TEXELCALL_TEXELCALL_H
#define TEXELCALL_TEXELCALL_H

#include "texelcall/types.h"
#include "texelcall/descriptor.h"
#include "texelcall/formats.h"
#include "texelcall/contract.h"
#include "texelcall/constants.h"
#include "texelcall/decoders.h"
#include "texelcall/nearest.h"
#include "texelcall/builtins.h"
#include "texelcall/coords.h"
#include "texelcall/encoders.h"
#include "texelcall/linear.h"
#include "texelcall/soa.h"
#include "texelcall/sample.h"

#endif
