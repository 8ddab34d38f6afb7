#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets into fuzz/corpus/<target>/.

The seeds only give the fuzzer a start in every corner of the input layout
(every format group, every dimension, both guard placements, edge sizes);
the layouts themselves are described at the top of each fuzz_<target>.cpp.

The seed_* files of the corpus are this script's output and nothing else:
a run rewrites them and removes any seed_* file it no longer writes. Every
other corpus file is left as it is: the inputs a fuzzer found, kept as
regressions under descriptive names, and seeds made elsewhere (the .npy
files numpy wrote). The test fuzz_seeds.check runs --check.

Each target draws from its own random generator, seeded by its name, so
that adding or changing one target leaves the seeds of the others alone.

    make_seeds.py           write the seeds
    make_seeds.py --check   compare the corpus with what a run would write:
                            exit status 1, and the differences, where they differ
"""
import os
import random
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")
FORMATS = 53
PREFIX = "seed_"


def image_header(rng, fmt, dims, at_start, sizes):
    h = [fmt, (dims - 1) | (0x80 if at_start else 0)]
    h += [s - 1 for s in sizes]
    h += [rng.randrange(8), rng.randrange(8)]
    h += list(struct.pack("<I", rng.getrandbits(32)))
    h += [rng.randrange(256), rng.randrange(256)]
    h += [rng.randrange(256) for _ in range(4)]
    return h


COORD_SPECIALS = [0x7FC00000, 0x7F800000, 0xFF800000, 0x80000000, 0x4F000000, 0xCF000000]
COLOUR_SPECIALS = [0x7FC00000, 0x7F800000, 0xFF800000, 0x80000000, 0x477FF000, 0x33000000, 0xFFFFFFFF,
                   255, 256, 65536]


def lane_bits(rng, specials):
    """Four bytes of a lane: a float in a useful range, a special value or raw bits."""
    pick = rng.randrange(6)
    if pick == 0:
        return struct.pack("<f", rng.uniform(-2.0, 66.0))
    if pick == 1:
        return struct.pack("<f", rng.uniform(-1.5, 1.5))
    if pick == 2:
        return struct.pack("<I", rng.choice(specials))
    return struct.pack("<I", rng.getrandbits(32))


def sampled_read(rng):
    for fmt in range(FORMATS):
        for dims in (1, 2, 3):
            if (fmt + dims) % 3:
                continue
            sizes = [rng.choice([1, 2, 3, 4, 7, 64]) for _ in range(3)]
            data = image_header(rng, fmt, dims, rng.random() < 0.5, sizes)
            # sampler byte: addressing, normalised, filter
            data.append(rng.randrange(256))
            for _ in range(8):
                data.append(rng.randrange(256))
                for _ in range(4):
                    data += lane_bits(rng, COORD_SPECIALS)
            yield "%02d_%dd" % (fmt, dims), data


def sample(rng):
    """Seeds of the vectorised sampled reads: every format, a 2D image, every sampler byte group."""
    for fmt in range(FORMATS):
        sizes = [rng.choice([1, 2, 3, 5, 16, 64]) for _ in range(2)] + [1]
        data = image_header(rng, fmt, 2, rng.random() < 0.5, sizes)
        data.append((fmt * 7) % 32)  # addressing, normalised, filter
        for _ in range(3):
            data.append(rng.randrange(4))
            for _ in range(32):
                data += lane_bits(rng, COORD_SPECIALS)
        yield "%02d" % fmt, data


def write_target(rng):
    for fmt in range(FORMATS):
        data = [fmt, rng.randrange(256)] + list(struct.pack("<I", rng.getrandbits(32)))
        for _ in range(6):
            data.append(rng.randrange(2))
            for _ in range(4):
                data += lane_bits(rng, COLOUR_SPECIALS)
        yield "%02d" % fmt, data


def soa(rng):
    for width in range(3):
        for what in range(8):
            sel = width | (what << 2)
            data = [sel]
            lanes = (4, 8, 16)[width]
            if what in (0, 1):  # gathers
                data += [rng.randrange(256)] + list(struct.pack("<I", rng.getrandbits(32)))
                for _ in range(lanes):
                    data += struct.pack("<I", rng.getrandbits(32)) + struct.pack("<I", rng.getrandbits(32))
            elif what in (2, 3, 4):  # reads
                data.append(rng.randrange(9))
                data += image_header(rng, 0, 2, rng.random() < 0.5, [rng.choice([1, 2, 5, 64]) for _ in range(3)])
                data.append(what & 1)
                for _ in range(2 * lanes):
                    data += struct.pack("<I", rng.getrandbits(32))
            elif what == 5:  # blocks
                data += struct.pack("<4i", *[rng.randrange(-2, 64) for _ in range(4)])
                data += struct.pack("<4i", *[rng.randrange(0, 65) for _ in range(4)])
                data += struct.pack("<4I", *[rng.choice([1, 2, 4, 8, 16, 4096]) for _ in range(4)])
                for _ in range(2 * lanes):
                    data += struct.pack("<i", rng.randrange(-3, 70))
                data += struct.pack("<I", rng.getrandbits(32))
            else:  # writes
                data.append(rng.randrange(9))
                data += struct.pack("<I", rng.getrandbits(32))
                for _ in range(lanes * 5):
                    data += struct.pack("<I", rng.choice([0, 255, 256, 65535, 65536, 0xFFFFFFFF, rng.getrandbits(32)]))
            yield "%d_%d" % (lanes, what), data


# fuzz_image_init: order and type indices (0x10B0 + i, 0x10D0 + i), the
# image-type index (1D, 1D buffer, 1D array, 2D, 2D array, 3D), then size
# and pitch records (see size_of and pitch_of in fuzz_image_init.cpp).
IMAGE_INIT_ORDERS = {"R": 0, "RG": 2, "RGBA": 5, "BGRA": 6, "DEPTH": 13, "sRGBA": 17, "ABGR": 19,
                     "one past ABGR": 20}
IMAGE_INIT_TYPES = {"UNORM_INT8": 2, "UNORM_INT16": 3, "SIGNED_INT16": 8, "UNSIGNED_INT8": 10,
                    "UNSIGNED_INT32": 12, "HALF_FLOAT": 13, "FLOAT": 14, "one past UNORM_INT_101010_2": 17}
SIZE_EDGES = {0x7FFFFFFF: 0, 0x80000000: 1, 0xFFFFFFFF: 2, 0x100000000: 3, 65536: 4, 65537: 5, 1024: 6}


def size_record(s):
    if s == 0:
        return [4]
    if s in SIZE_EDGES:
        return [(SIZE_EDGES[s] << 3) | 5]
    if s <= 32:
        return [(s - 1) << 3]
    assert s <= 8192
    return [((s - 1) >> 8 << 3) | 3, (s - 1) & 0xFF]


def image_init(rng):
    cases = [
        # order, type, image type, (w, h, d, layers), row pad pixels, slice pad pixels, data offset
        ("RGBA", "UNORM_INT8", 0, (7, 1, 1, 1), 0, 0, 0),
        ("R", "UNSIGNED_INT8", 1, (31, 1, 1, 1), 3, 0, 1),
        ("RG", "UNORM_INT16", 2, (5, 1, 1, 9), 1, 2, 2),
        ("RGBA", "FLOAT", 3, (4, 6, 1, 1), 2, 0, 0),
        ("BGRA", "UNORM_INT8", 3, (17, 3, 1, 1), 0, 0, 4),
        ("DEPTH", "FLOAT", 4, (3, 2, 1, 5), 1, 1, 0),
        ("sRGBA", "UNORM_INT8", 5, (3, 4, 5, 1), 2, 3, 8),
        ("RGBA", "UNSIGNED_INT32", 5, (2, 2, 2, 1), 0, 0, 0),
        ("RG", "SIGNED_INT16", 4, (9, 7, 1, 3), 0, 4, 6),
        ("R", "HALF_FLOAT", 2, (32, 1, 1, 32), 0, 0, 2),
        # the 32-bit offset limit from both sides
        ("R", "UNORM_INT8", 3, (65536, 65536, 1, 1), 0, 0, 3),
        ("R", "UNORM_INT8", 3, (65536, 65537, 1, 1), 0, 0, 0),
        ("RGBA", "UNORM_INT8", 5, (1024, 1024, 1024, 1), 0, 0, 0),
        ("RGBA", "UNORM_INT8", 4, (1024, 1024, 1, 24), 0, 0, 0),
        ("R", "UNORM_INT8", 0, (0x7FFFFFFF, 1, 1, 1), 0, 0, 0),
        ("R", "UNORM_INT8", 0, (0x80000000, 1, 1, 1), 0, 0, 0),
        ("RGBA", "FLOAT", 3, (4, 4, 1, 1), 0, 0, 8),
        ("RGBA", "UNORM_INT8", 3, (0, 4, 1, 1), 0, 0, 0),
        # a real order the library does not serve, and values that are no order or type at all
        ("ABGR", "UNORM_INT8", 3, (4, 4, 1, 1), 0, 0, 0),
        ("one past ABGR", "UNORM_INT8", 3, (4, 4, 1, 1), 0, 0, 0),
        ("RGBA", "one past UNORM_INT_101010_2", 3, (4, 4, 1, 1), 0, 0, 0),
    ]
    for i, (order, ctype, itype, sizes, row_pad, slice_pad, offset) in enumerate(cases):
        data = [IMAGE_INIT_ORDERS[order], IMAGE_INIT_TYPES[ctype], itype, 0]
        for s in sizes:
            data += size_record(s)
        data += [(row_pad << 3) | 2 if row_pad else 0, (slice_pad << 3) | 2 if slice_pad else 0]
        data += [offset, 0]
        data += [rng.getrandbits(8) for _ in range(16 * 24 + 64)]
        yield "%02d" % i, data


TARGETS = {"sampled_read": sampled_read, "sample": sample, "write": write_target, "soa": soa,
           "image_init": image_init}


def seeds():
    """Every seed file: {path below the corpus: bytes}."""
    files = {}
    for target, generate in TARGETS.items():
        for name, data in generate(random.Random("texelcall fuzz seeds: " + target)):
            files[os.path.join(target, PREFIX + name)] = bytes(data)
    return files


def present():
    """The seed files in the corpus now: {path below the corpus: bytes}."""
    files = {}
    for target in sorted(os.listdir(CORPUS)):
        for name in sorted(os.listdir(os.path.join(CORPUS, target))):
            if name.startswith(PREFIX):
                with open(os.path.join(CORPUS, target, name), "rb") as f:
                    files[os.path.join(target, name)] = f.read()
    return files


def main(argv):
    if argv not in ([], ["--check"]):
        sys.exit("usage: make_seeds.py [--check]")
    want, have = seeds(), present()
    if argv:
        wrong = [p for p in sorted(want) if have.get(p) != want[p]]
        extra = [p for p in sorted(have) if p not in want]
        for p in wrong:
            print("%s: %s" % (p, "differs" if p in have else "missing"))
        for p in extra:
            print("%s: not written by make_seeds.py" % p)
        if wrong or extra:
            print("fuzz/corpus does not hold what make_seeds.py writes: run fuzz/make_seeds.py")
            return 1
        print("fuzz/corpus holds the %d seed files make_seeds.py writes" % len(want))
        return 0
    for p in have:
        if p not in want:
            os.remove(os.path.join(CORPUS, p))
    for p, data in want.items():
        if have.get(p) != data:
            os.makedirs(os.path.dirname(os.path.join(CORPUS, p)), exist_ok=True)
            with open(os.path.join(CORPUS, p), "wb") as f:
                f.write(data)
    for target in TARGETS:
        print("%s: %d" % (target, sum(1 for p in want if p.startswith(target + os.sep))))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
