// Bilinear resampling of an 8-bit unsigned integer image to the output's
// size, pixel centres aligned, done by hand on integer reads.
__constant sampler_t nearest = CLK_NORMALIZED_COORDS_FALSE | CLK_ADDRESS_CLAMP_TO_EDGE | CLK_FILTER_NEAREST;

__kernel void resample(__read_only image2d_t src, __write_only image2d_t dst)
{
    const int2 out = (int2)(get_global_id(0), get_global_id(1));
    const float2 scale = convert_float2(get_image_dim(src)) / convert_float2(get_image_dim(dst));

    const float2 pos = (convert_float2(out) + 0.5f) * scale - 0.5f;
    const float2 base = floor(pos);
    const float2 t = pos - base;
    const int x0 = convert_int(base.x), y0 = convert_int(base.y);

    const float4 a = convert_float4(read_imageui(src, nearest, (int2)(x0, y0)));
    const float4 b = convert_float4(read_imageui(src, nearest, (int2)(x0 + 1, y0)));
    const float4 c = convert_float4(read_imageui(src, nearest, (int2)(x0, y0 + 1)));
    const float4 d = convert_float4(read_imageui(src, nearest, (int2)(x0 + 1, y0 + 1)));

    const float4 top = mix(a, b, t.x);
    const float4 bottom = mix(c, d, t.x);
    const float4 v = mix(top, bottom, t.y);

    write_imageui(dst, out, convert_uint4_sat(round(v)));
}
