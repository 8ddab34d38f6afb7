#!/bin/sh
# The installed platform, not the build tree's: `cmake --install` into a
# scratch prefix, then, through the ICD loader with OCL_ICD_VENDORS at the
# installed vendor directory,
#   - the vendor file names the installed front, and no installed platform
#     library mentions the build tree;
#   - clinfo lists the platform with every query answered;
#   - image_host.c, compiled here with the installed include directory and
#     the system's OpenCL headers and loader alone, runs its image kernel;
#   - moved elsewhere (a vendor file naming the new place), the tree still
#     runs it at every level: each library finds the next one, and its
#     bitcode modules, beside itself.
#   install_check.sh BUILD_DIR LIBDIR SYSCONFDIR CC IMAGE_HOST_C CLINFO_CHECK LEVEL...
set -eu
build=$1 libdir=$2 sysconfdir=$3 cc=$4 host_c=$5 clinfo_check=$6
shift 6
work=$(mktemp -d /tmp/texelcall-icd-install.XXXXXX)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "install check: $*"; exit 1; }

cmake --install "$build" --prefix "$prefix" > "$work/install.log" 2>&1 || { cat "$work/install.log"; fail "cmake --install failed"; }
vendors=$prefix/$sysconfdir/OpenCL/vendors
[ "$(cat "$vendors/texelcall.icd")" = "$prefix/$libdir/libtexelcall-icd.so" ] ||
  fail "$vendors/texelcall.icd names $(cat "$vendors/texelcall.icd"), not the installed front"
for lib in "$prefix/$libdir"/libtexelcall-icd*.so; do
  ! grep -q -F "$build" "$lib" || fail "$lib mentions the build tree $build"
done

sh "$clinfo_check" "$vendors" 1 texelcall

"$cc" -std=c99 -Wall -Werror -I"$prefix/include" "$host_c" -o "$work/image_host" -lOpenCL || fail "image_host.c does not build"
OCL_ICD_VENDORS=$vendors "$work/image_host" || fail "image_host failed on the installed platform"

mv "$prefix" "$work/moved"
mkdir "$work/vendors"
echo "$work/moved/$libdir/libtexelcall-icd.so" > "$work/vendors/texelcall.icd"
for level in "$@"; do
  out=$(TEXELCALL_ARCH=$level OCL_ICD_VENDORS=$work/vendors "$work/image_host") ||
    fail "image_host failed at $level on the moved tree"
  case $out in *"($level)") ;; *) fail "the moved tree ran $out, not $level" ;; esac
done
echo "install check: the installed platform runs from $prefix and moved, at $*"
