// The entries the platform serves, by the file that defines them. Each is a
// function tc_icd::<name> of exactly the type of its slot in the loader's
// dispatch table (declared here from the slot's type, so a definition of
// another signature does not link); dispatch.cpp puts them in the table and
// every other slot gets an entry that refuses with CL_INVALID_OPERATION.
//
// Programs and kernels: program.cpp. To serve kernels, define them there (or
// in a file beside it) and list the names in TC_ICD_PROGRAM_ENTRIES.
#ifndef TEXELCALL_ICD_ENTRIES_H
#define TEXELCALL_ICD_ENTRIES_H

#include <type_traits>

#include "icd/objects.h"

// platform.cpp
#define TC_ICD_PLATFORM_ENTRIES(X)                                                                                     \
  X(clGetPlatformIDs)                                                                                                  \
  X(clGetPlatformInfo) X(clGetDeviceIDs) X(clGetDeviceInfo) X(clCreateSubDevices) X(clRetainDevice) X(clReleaseDevice) \
      X(clGetExtensionFunctionAddress) X(clGetExtensionFunctionAddressForPlatform) X(clGetDeviceAndHostTimer)          \
          X(clGetHostTimer) X(clUnloadCompiler) X(clUnloadPlatformCompiler)
// context.cpp
#define TC_ICD_CONTEXT_ENTRIES(X)                                                       \
  X(clCreateContext)                                                                    \
  X(clCreateContextFromType) X(clRetainContext) X(clReleaseContext) X(clGetContextInfo) \
      X(clSetContextDestructorCallback)
// queue.cpp: queues, events, markers and barriers
#define TC_ICD_QUEUE_ENTRIES(X)                                                                                   \
  X(clCreateCommandQueue)                                                                                         \
  X(clCreateCommandQueueWithProperties) X(clRetainCommandQueue) X(clReleaseCommandQueue) X(clGetCommandQueueInfo) \
      X(clSetCommandQueueProperty) X(clFlush) X(clFinish) X(clWaitForEvents) X(clGetEventInfo) X(clRetainEvent)   \
          X(clReleaseEvent) X(clGetEventProfilingInfo) X(clSetEventCallback) X(clCreateUserEvent)                 \
              X(clSetUserEventStatus) X(clEnqueueMarker) X(clEnqueueWaitForEvents) X(clEnqueueBarrier)            \
                  X(clEnqueueMarkerWithWaitList) X(clEnqueueBarrierWithWaitList)
// memory.cpp: buffers, sub-buffers, images, samplers
#define TC_ICD_MEMORY_ENTRIES(X)                                                                              \
  X(clCreateBuffer)                                                                                           \
  X(clCreateBufferWithProperties) X(clCreateSubBuffer) X(clCreateImage) X(clCreateImage2D) X(clCreateImage3D) \
      X(clCreateImageWithProperties) X(clRetainMemObject) X(clReleaseMemObject) X(clGetSupportedImageFormats) \
          X(clGetMemObjectInfo) X(clGetImageInfo) X(clSetMemObjectDestructorCallback) X(clCreateSampler)      \
              X(clCreateSamplerWithProperties) X(clRetainSampler) X(clReleaseSampler) X(clGetSamplerInfo)
// transfer.cpp: reads, writes, copies, fills and maps
#define TC_ICD_TRANSFER_ENTRIES(X)                                                                                \
  X(clEnqueueReadBuffer)                                                                                          \
  X(clEnqueueWriteBuffer) X(clEnqueueCopyBuffer) X(clEnqueueReadBufferRect) X(clEnqueueWriteBufferRect)           \
      X(clEnqueueCopyBufferRect) X(clEnqueueFillBuffer) X(clEnqueueReadImage) X(clEnqueueWriteImage)              \
          X(clEnqueueCopyImage) X(clEnqueueCopyImageToBuffer) X(clEnqueueCopyBufferToImage) X(clEnqueueFillImage) \
              X(clEnqueueMapBuffer) X(clEnqueueMapImage) X(clEnqueueUnmapMemObject) X(clEnqueueMigrateMemObjects)
// program.cpp: the seam of programs and kernels
#define TC_ICD_PROGRAM_ENTRIES(X)                                                                               \
  X(clCreateProgramWithSource)                                                                                  \
  X(clCreateProgramWithBinary) X(clCreateProgramWithBuiltInKernels) X(clCreateProgramWithIL) X(clRetainProgram) \
      X(clReleaseProgram) X(clBuildProgram) X(clCompileProgram) X(clLinkProgram) X(clGetProgramInfo)            \
          X(clGetProgramBuildInfo) X(clSetProgramReleaseCallback) X(clCreateKernel) X(clCreateKernelsInProgram) \
              X(clRetainKernel) X(clReleaseKernel) X(clSetKernelArg) X(clGetKernelInfo) X(clGetKernelArgInfo)   \
                  X(clGetKernelWorkGroupInfo) X(clCloneKernel) X(clEnqueueNDRangeKernel) X(clEnqueueTask)

#define TC_ICD_SERVED(X)     \
  TC_ICD_PLATFORM_ENTRIES(X) \
  TC_ICD_CONTEXT_ENTRIES(X)  \
  TC_ICD_QUEUE_ENTRIES(X) TC_ICD_MEMORY_ENTRIES(X) TC_ICD_TRANSFER_ENTRIES(X) TC_ICD_PROGRAM_ENTRIES(X)

namespace tc_icd {
#define TC_ICD_DECLARE(name) std::remove_pointer_t<cl_api_##name> name;
TC_ICD_SERVED(TC_ICD_DECLARE)
#undef TC_ICD_DECLARE
}  // namespace tc_icd

#endif
