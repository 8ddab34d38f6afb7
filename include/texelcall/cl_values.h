// The OpenCL values the runtime helpers take and give: channel orders and
// types, addressing and filter modes, image types (cl_mem_object_type), as
// OpenCL defines them. Values only: no declarations, no other header.
#ifndef TEXELCALL_CL_VALUES_H
#define TEXELCALL_CL_VALUES_H

// cl_channel_order of the formats the library serves.
#define TEXELCALL_CL_R 0x10B0
#define TEXELCALL_CL_A 0x10B1
#define TEXELCALL_CL_RG 0x10B2
#define TEXELCALL_CL_RGBA 0x10B5
#define TEXELCALL_CL_BGRA 0x10B6
#define TEXELCALL_CL_INTENSITY 0x10B8
#define TEXELCALL_CL_LUMINANCE 0x10B9
#define TEXELCALL_CL_DEPTH 0x10BD
#define TEXELCALL_CL_sRGBA 0x10C1
#define TEXELCALL_CL_sBGRA 0x10C2

// cl_channel_type of the formats the library serves.
#define TEXELCALL_CL_SNORM_INT8 0x10D0
#define TEXELCALL_CL_SNORM_INT16 0x10D1
#define TEXELCALL_CL_UNORM_INT8 0x10D2
#define TEXELCALL_CL_UNORM_INT16 0x10D3
#define TEXELCALL_CL_SIGNED_INT8 0x10D7
#define TEXELCALL_CL_SIGNED_INT16 0x10D8
#define TEXELCALL_CL_SIGNED_INT32 0x10D9
#define TEXELCALL_CL_UNSIGNED_INT8 0x10DA
#define TEXELCALL_CL_UNSIGNED_INT16 0x10DB
#define TEXELCALL_CL_UNSIGNED_INT32 0x10DC
#define TEXELCALL_CL_HALF_FLOAT 0x10DD
#define TEXELCALL_CL_FLOAT 0x10DE

// Every channel order and type OpenCL (up to 3.0) defines lies in these
// ranges, CL_R to CL_ABGR and CL_SNORM_INT8 to CL_UNORM_INT_101010_2, served
// or not: a value outside is no order or type at all
// (TEXELCALL_ERR_INVALID_FORMAT_DESCRIPTOR rather than
// TEXELCALL_ERR_UNSUPPORTED_FORMAT).
#define TEXELCALL_CL_CHANNEL_ORDER_FIRST 0x10B0
#define TEXELCALL_CL_CHANNEL_ORDER_LAST 0x10C3
#define TEXELCALL_CL_CHANNEL_TYPE_FIRST 0x10D0
#define TEXELCALL_CL_CHANNEL_TYPE_LAST 0x10E0

// cl_addressing_mode, in the order of their sampler bits (value - NONE is
// the CLK addressing bits >> 1).
#define TEXELCALL_CL_ADDRESS_NONE 0x1130
#define TEXELCALL_CL_ADDRESS_CLAMP_TO_EDGE 0x1131
#define TEXELCALL_CL_ADDRESS_CLAMP 0x1132
#define TEXELCALL_CL_ADDRESS_REPEAT 0x1133
#define TEXELCALL_CL_ADDRESS_MIRRORED_REPEAT 0x1134

// cl_filter_mode.
#define TEXELCALL_CL_FILTER_NEAREST 0x1140
#define TEXELCALL_CL_FILTER_LINEAR 0x1141

// cl_mem_object_type of the image types the initialiser takes.
#define TEXELCALL_CL_MEM_OBJECT_IMAGE2D 0x10F1
#define TEXELCALL_CL_MEM_OBJECT_IMAGE3D 0x10F2
#define TEXELCALL_CL_MEM_OBJECT_IMAGE2D_ARRAY 0x10F3
#define TEXELCALL_CL_MEM_OBJECT_IMAGE1D 0x10F4
#define TEXELCALL_CL_MEM_OBJECT_IMAGE1D_ARRAY 0x10F5
#define TEXELCALL_CL_MEM_OBJECT_IMAGE1D_BUFFER 0x10F6

// The addressing and filter modes: X(NAME) with the value
// TEXELCALL_CL_ADDRESS_<NAME> (TEXELCALL_CL_FILTER_<NAME>) and the sampler
// bits TEXELCALL_CLK_ADDRESS_<NAME> (TEXELCALL_CLK_FILTER_<NAME>), in value
// order. The runtime's name tables are stamped from them.
#define TEXELCALL_ADDRESSING_MODES(X) X(NONE) X(CLAMP_TO_EDGE) X(CLAMP) X(REPEAT) X(MIRRORED_REPEAT)
#define TEXELCALL_FILTER_MODES(X) X(NEAREST) X(LINEAR)

#endif
