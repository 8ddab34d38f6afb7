#!/usr/bin/env python3
"""pyopencl as a client of the texelcall platform: images made from NumPy
arrays in several formats (sRGBA, RG, LUMINANCE and half among them, which
PoCL lists none of), read by kernels through samplers, the results read back
and checked against the same computations in NumPy."""
import sys

import numpy as np
import pyopencl as cl

platforms = [p for p in cl.get_platforms() if p.name == "texelcall"]
if not platforms:
    sys.exit("no texelcall platform (set OCL_ICD_VENDORS to the build's src/icd/vendors)")
ctx = cl.Context(platforms[0].get_devices())
queue = cl.CommandQueue(ctx)
mf = cl.mem_flags
co, ct = cl.channel_order, cl.channel_type

program = cl.Program(ctx, """
kernel void sample(read_only image2d_t src, sampler_t s, float2 shift, global float4* out) {
  const int x = get_global_id(0), y = get_global_id(1);
  out[y * get_image_width(src) + x] = read_imagef(src, s, (float2)(x, y) + 0.5f + shift);
}
kernel void copy(read_only image2d_t src, write_only image2d_t dst) {
  const int2 at = (int2)(get_global_id(0), get_global_id(1));
  write_imagef(dst, at, read_imagef(src, at));
}
""").build(options="-cl-std=CL1.2")

W, H = 13, 7
rng = np.random.default_rng(23)
failures = []


def sample(image, sampler, shift=(0.0, 0.0)):
    out = np.empty((H, W, 4), np.float32)
    buf = cl.Buffer(ctx, mf.WRITE_ONLY, out.nbytes)
    program.sample(queue, (W, H), None, image, sampler, np.array(shift, np.float32), buf)
    cl.enqueue_copy(queue, out, buf)
    return out


def check(name, got, want, atol=0.0):
    want = np.asarray(want, np.float64)
    bad = np.abs(got.astype(np.float64) - want) > atol
    if bad.any():
        y, x, c = np.argwhere(bad)[0]
        failures.append(f"{name}: {bad.sum()} lanes differ; first at ({x}, {y}) lane {c}: {got[y, x, c]!r} vs {want[y, x, c]!r}")
    else:
        print(f"{name}: {got.size} lanes as NumPy computes them")


def image(order, ctype, host):
    return cl.Image(ctx, mf.READ_ONLY | mf.COPY_HOST_PTR, cl.ImageFormat(order, ctype), shape=(W, H), hostbuf=host)


def with_alpha(rgb):  # channels missing from a format read as 0, alpha as 1
    out = np.zeros((H, W, 4))
    out[..., : rgb.shape[-1]] = rgb
    out[..., 3] = 1.0 if rgb.shape[-1] < 4 else rgb[..., 3]
    return out


nearest = cl.Sampler(ctx, False, cl.addressing_mode.CLAMP_TO_EDGE, cl.filter_mode.NEAREST)
linear = cl.Sampler(ctx, False, cl.addressing_mode.CLAMP_TO_EDGE, cl.filter_mode.LINEAR)

# UNORM_INT8: the code times the float nearest 1/255, rounded once (within
# OpenCL's 1.5 ulp of c / 255).
K8 = np.array([0x3B808081], np.uint32).view(np.float32)[0]
rgba8 = rng.integers(0, 256, (H, W, 4), dtype=np.uint8)
check("RGBA UNORM_INT8 nearest", sample(image(co.RGBA, ct.UNORM_INT8, rgba8), nearest), rgba8.astype(np.float32) * K8)

# sRGBA: the colour channels decoded by the sRGB curve, alpha linear.
def srgb_decode(c):
    return np.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)

srgb_want = rgba8 / 255.0
srgb_want[..., :3] = srgb_decode(srgb_want[..., :3])
check("sRGBA UNORM_INT8 nearest", sample(image(co.sRGBA, ct.UNORM_INT8, rgba8), nearest), srgb_want, atol=1e-6)

# RG FLOAT: values as they are, blue 0, alpha 1; and linear filtering
# between texels, against bilinear weights in double precision.
rg = rng.standard_normal((H, W, 2)).astype(np.float32)
rg_image = image(co.RG, ct.FLOAT, rg)
check("RG FLOAT nearest", sample(rg_image, nearest), with_alpha(rg))
shift = (0.25, 0.5)
ys, xs = np.mgrid[0:H, 0:W].astype(np.float64)
u, v = xs + 0.5 + shift[0] - 0.5, ys + 0.5 + shift[1] - 0.5
i0, j0 = np.floor(u).astype(int), np.floor(v).astype(int)
a, b = (u - i0)[..., None], (v - j0)[..., None]
cx = lambda i: np.clip(i, 0, W - 1)
cy = lambda j: np.clip(j, 0, H - 1)
t = lambda i, j: rg[cy(j), cx(i)].astype(np.float64)
bilinear = (1 - a) * (1 - b) * t(i0, j0) + a * (1 - b) * t(i0 + 1, j0) + (1 - a) * b * t(i0, j0 + 1) + a * b * t(i0 + 1, j0 + 1)
check("RG FLOAT linear", sample(rg_image, linear, shift), with_alpha(bilinear), atol=1e-5)

# LUMINANCE UNORM_INT8: the value in red, green and blue, alpha 1.
lum = rng.integers(0, 256, (H, W), dtype=np.uint8)
l = lum.astype(np.float32) * K8
check("LUMINANCE UNORM_INT8 nearest", sample(image(co.LUMINANCE, ct.UNORM_INT8, lum), nearest),
      with_alpha(np.stack([l, l, l], -1)))

# RGBA HALF_FLOAT: every half is a float exactly.
half = rng.standard_normal((H, W, 4)).astype(np.float16)
check("RGBA HALF_FLOAT nearest", sample(image(co.RGBA, ct.HALF_FLOAT, half), nearest), half.astype(np.float32))

# write_imagef into an RGBA UNORM_INT8 image and back: the same bytes.
dst = cl.Image(ctx, mf.WRITE_ONLY, cl.ImageFormat(co.RGBA, ct.UNORM_INT8), shape=(W, H))
program.copy(queue, (W, H), None, image(co.RGBA, ct.UNORM_INT8, rgba8), dst)
back = np.empty_like(rgba8)
cl.enqueue_copy(queue, back, dst, origin=(0, 0), region=(W, H))
if not np.array_equal(back, rgba8):
    failures.append("RGBA UNORM_INT8 write: the bytes written are not the bytes read")
else:
    print("RGBA UNORM_INT8 write: the bytes read back")

for f in failures:
    print("FAILED", f)
sys.exit(1 if failures else 0)
