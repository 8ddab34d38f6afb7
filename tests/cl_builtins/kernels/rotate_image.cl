// Rotates an image about its centre by `angle` radians, bilinear, the
// corners outside the source left black.
__kernel void rotate_image(__read_only image2d_t src, __write_only image2d_t dst, float angle)
{
    const sampler_t sampler = CLK_NORMALIZED_COORDS_FALSE | CLK_ADDRESS_CLAMP | CLK_FILTER_LINEAR;

    const int2 pos = (int2)(get_global_id(0), get_global_id(1));
    const int2 dim = get_image_dim(dst);
    const int2 o = dim / 2;

    float c;
    const float s = sincos(angle, &c);

    const float2 p = convert_float2(pos - o);
    const float2 rotated = (float2)(dot(p, (float2)(c, s)), dot(p, (float2)(-s, c)));
    const float2 src_pos = rotated + convert_float2(o) + 0.5f;

    write_imagef(dst, pos, read_imagef(src, sampler, src_pos));
}
