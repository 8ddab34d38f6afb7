// The loader's dispatch table. Every handle of the platform points to it;
// every slot holds a function: the served entries of entries.h, and for
// each other slot an entry of the slot's own type that refuses with
// CL_INVALID_OPERATION (the object it would return is NULL, and
// *errcode_ret, the last parameter of every such entry, is set). The slots
// of Windows-only sharing extensions have no function type on this system
// (void*); they hold an entry that returns CL_INVALID_OPERATION too.
#include <tuple>
#include <type_traits>

#include "icd/entries.h"

namespace tc_icd {
namespace {

// The full slot list of the dispatch table, in its order; the static_assert
// below checks that it covers the whole table.
#define TC_ICD_SLOTS(X)                                                                                                                            \
  X(clGetPlatformIDs)                                                                                                                              \
  X(clGetPlatformInfo) X(clGetDeviceIDs) X(clGetDeviceInfo) X(clCreateContext) X(clCreateContextFromType) X(                                       \
      clRetainContext) X(clReleaseContext) X(clGetContextInfo) X(clCreateCommandQueue) X(clRetainCommandQueue)                                     \
      X(clReleaseCommandQueue) X(clGetCommandQueueInfo) X(clSetCommandQueueProperty) X(clCreateBuffer) X(                                          \
          clCreateImage2D) X(clCreateImage3D) X(clRetainMemObject) X(clReleaseMemObject) X(clGetSupportedImageFormats)                             \
          X(clGetMemObjectInfo) X(clGetImageInfo) X(clCreateSampler) X(clRetainSampler) X(clReleaseSampler) X(                                     \
              clGetSamplerInfo) X(clCreateProgramWithSource) X(clCreateProgramWithBinary) X(clRetainProgram)                                       \
              X(clReleaseProgram) X(clBuildProgram) X(clUnloadCompiler) X(clGetProgramInfo) X(clGetProgramBuildInfo) X(                            \
                  clCreateKernel) X(clCreateKernelsInProgram) X(clRetainKernel) X(clReleaseKernel) X(clSetKernelArg)                               \
                  X(clGetKernelInfo) X(clGetKernelWorkGroupInfo) X(clWaitForEvents) X(clGetEventInfo) X(clRetainEvent) X(                          \
                      clReleaseEvent) X(clGetEventProfilingInfo) X(clFlush) X(clFinish) X(clEnqueueReadBuffer)                                     \
                      X(clEnqueueWriteBuffer) X(clEnqueueCopyBuffer) X(clEnqueueReadImage) X(clEnqueueWriteImage) X(                               \
                          clEnqueueCopyImage) X(clEnqueueCopyImageToBuffer) X(clEnqueueCopyBufferToImage)                                          \
                          X(clEnqueueMapBuffer) X(clEnqueueMapImage) X(clEnqueueUnmapMemObject) X(clEnqueueNDRangeKernel) X(                       \
                              clEnqueueTask) X(clEnqueueNativeKernel) X(clEnqueueMarker) X(clEnqueueWaitForEvents) X(clEnqueueBarrier)             \
                              X(clGetExtensionFunctionAddress) X(clCreateFromGLBuffer) X(clCreateFromGLTexture2D) X(                               \
                                  clCreateFromGLTexture3D) X(clCreateFromGLRenderbuffer) X(clGetGLObjectInfo)                                      \
                                  X(clGetGLTextureInfo) X(clEnqueueAcquireGLObjects) X(clEnqueueReleaseGLObjects) X(                               \
                                      clGetGLContextInfoKHR) X(clGetDeviceIDsFromD3D10KHR) X(clCreateFromD3D10BufferKHR)                           \
                                      X(clCreateFromD3D10Texture2DKHR) X(clCreateFromD3D10Texture3DKHR) X(                                         \
                                          clEnqueueAcquireD3D10ObjectsKHR) X(clEnqueueReleaseD3D10ObjectsKHR) X(clSetEventCallback)                \
                                          X(clCreateSubBuffer) X(clSetMemObjectDestructorCallback) X(clCreateUserEvent) X(clSetUserEventStatus) X( \
                                              clEnqueueReadBufferRect) X(clEnqueueWriteBufferRect) X(clEnqueueCopyBufferRect)                      \
                                              X(clCreateSubDevicesEXT) X(clRetainDeviceEXT) X(                                                     \
                                                  clReleaseDeviceEXT) X(clCreateEventFromGLsyncKHR) X(clCreateSubDevices)                          \
                                                  X(clRetainDevice) X(clReleaseDevice) X(clCreateImage) X(                                         \
                                                      clCreateProgramWithBuiltInKernels) X(clCompileProgram)                                       \
                                                      X(clLinkProgram) X(clUnloadPlatformCompiler) X(clGetKernelArgInfo) X(                        \
                                                          clEnqueueFillBuffer) X(clEnqueueFillImage) X(clEnqueueMigrateMemObjects)                 \
                                                          X(clEnqueueMarkerWithWaitList) X(clEnqueueBarrierWithWaitList) X(                        \
                                                              clGetExtensionFunctionAddressForPlatform) X(clCreateFromGLTexture)                   \
                                                              X(clGetDeviceIDsFromD3D11KHR) X(clCreateFromD3D11BufferKHR) X(                       \
                                                                  clCreateFromD3D11Texture2DKHR) X(clCreateFromD3D11Texture3DKHR)                  \
                                                                  X(clCreateFromDX9MediaSurfaceKHR) X(clEnqueueAcquireD3D11ObjectsKHR) X(          \
                                                                      clEnqueueReleaseD3D11ObjectsKHR) X(clGetDeviceIDsFromDX9MediaAdapterKHR)     \
                                                                      X(clEnqueueAcquireDX9MediaSurfacesKHR) X(                                    \
                                                                          clEnqueueReleaseDX9MediaSurfacesKHR) X(clCreateFromEGLImageKHR)          \
                                                                          X(clEnqueueAcquireEGLObjectsKHR) X(                                      \
                                                                              clEnqueueReleaseEGLObjectsKHR) X(clCreateEventFromEGLSyncKHR)        \
                                                                              X(clCreateCommandQueueWithProperties) X(clCreatePipe) X(             \
                                                                                  clGetPipeInfo) X(clSVMAlloc) X(clSVMFree) X(clEnqueueSVMFree)    \
                                                                                  X(clEnqueueSVMMemcpy) X(clEnqueueSVMMemFill) X(                  \
                                                                                      clEnqueueSVMMap) X(clEnqueueSVMUnmap)                        \
                                                                                      X(clCreateSamplerWithProperties) X(                          \
                                                                                          clSetKernelArgSVMPointer) X(clSetKernelExecInfo)         \
                                                                                          X(clGetKernelSubGroupInfoKHR) X(                         \
                                                                                              clCloneKernel) X(clCreateProgramWithIL)              \
                                                                                              X(clEnqueueSVMMigrateMem) X(                         \
                                                                                                  clGetDeviceAndHostTimer)                         \
                                                                                                  X(clGetHostTimer) X(                             \
                                                                                                      clGetKernelSubGroupInfo)                     \
                                                                                                      X(clSetDefaultDeviceCommandQueue) X(         \
                                                                                                          clSetProgramReleaseCallback)             \
                                                                                                          X(clSetProgramSpecializationConstant)    \
                                                                                                              X(clCreateBufferWithProperties)      \
                                                                                                                  X(clCreateImageWithProperties)   \
                                                                                                                      X(clSetContextDestructorCallback)

// Declared but never defined, so a slot whose type fits neither specialisation below stops the
// build instead of getting a wrong entry.
template <class Slot>
struct Unserved;

// Matches any slot that is a plain function pointer and takes the return type and parameter list
// from it. The key is the type, not the slot's name, so two slots of the same signature share one
// entry, and that entry cannot tell which of them was called.
template <class R, class... A>
struct Unserved<R (*)(A...)> {
  // The return type picks one of three bodies at compile time: cl_int returns the error itself,
  // void does nothing, and everything else is taken as a pointer and returns null. clSVMFree, for
  // instance, takes the void branch, and clCreatePipe the pointer one.
  static R call(A... args) {
    // The match is exact. A slot returning some other integer type would fall to the last branch,
    // where returning nullptr does not compile, so such a slot has to be given a branch of its
    // own.
    if constexpr (std::is_same_v<R, cl_int>) {
      ((void)args, ...);
      // This is the only way a cl_int entry reports the refusal; its output parameters are left
      // untouched, so callers must look at the status before reading them.
      return CL_INVALID_OPERATION;
    } else if constexpr (std::is_void_v<R>) {
      ((void)args, ...);
    } else {
      // For an empty parameter list sizeof...(A) - 1 would wrap round to a huge index, and
      // std::get would not compile. The constexpr test discards the block in that case.
      if constexpr (sizeof...(A) > 0) {
        // The tuple holds references to the parameters, and std::get picks the last one by index.
        // Plain auto drops the reference, which the type test on the next line depends on:
        // decltype(last) has to be cl_int* and not cl_int*&.
        auto last = std::get<sizeof...(A) - 1>(std::forward_as_tuple(args...));
        // The last parameter is written to only if it really is a cl_int*. clCreatePipe ends in
        // errcode_ret, so the error is stored there; clSVMAlloc ends in an integer alignment, so
        // its caller sees just the null result.
        if constexpr (std::is_same_v<decltype(last), cl_int*>) set_error(last, CL_INVALID_OPERATION);
      }
      // nullptr converts to whichever handle or pointer type R is, so one statement serves all the
      // object-returning slots.
      return nullptr;
    }
  }
  // Both specialisations expose their entry under this same name, which lets make_table fill a
  // slot without knowing which of them was chosen.
  static constexpr R (*value)(A...) = &call;
};

// Takes no parameters because a void* slot gives no signature to copy them from.
cl_int windows_only_slot() { return CL_INVALID_OPERATION; }

// Chosen when the slot's declared type is exactly void*, which the function pointer pattern above
// cannot match.
template <>
struct Unserved<void*> {
  // Const and not constexpr, because a reinterpret_cast is not allowed in a constant expression.
  // It is defined above dispatch_table, whose initialiser reads it through make_table.
  static inline void* const value = reinterpret_cast<void*>(&windows_only_slot);
};

// Fills the table in two passes: first every slot gets a refusal, then the served names overwrite
// theirs. The order matters, since the other way round the refusals would replace the served
// entries. A name added to TC_ICD_SERVED is picked up here without further change.
cl_icd_dispatch make_table() {
  // The fields start out uninitialised. No slot is left with garbage only because the first pass
  // writes every one of them, which is what the static_assert below guards.
  cl_icd_dispatch t;
// decltype reads the type from the table's own field, so the refusal always has the signature the
// slot declares, and a listed name that is not a field does not compile.
#define TC_ICD_UNSERVED(name) t.name = Unserved<decltype(t.name)>::value;
  TC_ICD_SLOTS(TC_ICD_UNSERVED)
#undef TC_ICD_UNSERVED
#define TC_ICD_FILL(name) t.name = &tc_icd::name;
  TC_ICD_SERVED(TC_ICD_FILL)
#undef TC_ICD_FILL
  return t;
}

// Turns the list into a sum: three names would give 0 +1 +1 +1, which is 3. The leading 0 in the
// assertion starts the expression.
#define TC_ICD_COUNT(name) +1
// Works because each slot is one pointer wide: with 8-byte pointers, three slots would need a
// table of 24 bytes. If newer headers add a slot, the sizes differ and the build stops until the
// name is listed. Only the number is compared, so every name must appear exactly once.
static_assert(sizeof(cl_icd_dispatch) == (0 TC_ICD_SLOTS(TC_ICD_COUNT)) * sizeof(void*),
              "the slot list covers the whole dispatch table");
#undef TC_ICD_COUNT

}  // namespace

// Filled by a function that is not constexpr, so it may be set only when the library's static
// initialisers run. Taking its address is fine at any time, but an initialiser in another source
// file must not rely on its contents.
cl_icd_dispatch dispatch_table = make_table();

}  // namespace tc_icd
