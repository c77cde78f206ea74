#!/usr/bin/env bash
# Installs the built tree into a scratch prefix, then builds a small C host
# against the installed files alone, once through pkg-config and once through
# find_package, and runs both.
#   install_test.sh BUILD_DIR SOURCE_DIR DATA_DIR C_COMPILER [EXTRA_C_FLAGS]
set -euo pipefail
build=$1 src=$2 data=$3 cc=$4 flags=${5:-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

lib=$(find "$prefix" -name 'libqd_mux_mxf.so.*.*' -type f | head -n 1)
[ -n "$lib" ] || { echo "no installed library"; exit 1; }
soname=$(readelf -d "$lib" | sed -n 's/.*Library soname: \[\(.*\)\].*/\1/p')
[ "$soname" = libqd_mux_mxf.so.1 ] || { echo "SONAME is '$soname'"; exit 1; }
libdir=$(dirname "$lib")
[ -L "$libdir/libqd_mux_mxf.so.1" ] && [ -L "$libdir/libqd_mux_mxf.so" ] || { echo "SONAME links missing"; exit 1; }
[ -f "$prefix/include/qd_mux_mxf.h" ] || { echo "header not installed"; exit 1; }
[ -x "$prefix/bin/qd_mux" ] || { echo "example host not installed"; exit 1; }

clip=$data/mpeg2/m2v_1080i25_420_closed.m2v

# pkg-config
pcdir=$(dirname "$(find "$prefix" -name qd_mux_mxf.pc | head -n 1)")
read -r -a pcflags <<<"$(PKG_CONFIG_PATH=$pcdir pkg-config --cflags --libs qd_mux_mxf)"
read -r -a extra <<<"$flags"
"$cc" "${extra[@]}" "$src/tests/package/package_host.c" "${pcflags[@]}" -o "$scratch/host_pc"
LD_LIBRARY_PATH=$libdir "$scratch/host_pc" "$clip" "$scratch/pc.mxf"

# find_package
cmake -S "$src/tests/package/find_package_host" -B "$scratch/fp" -DCMAKE_C_COMPILER="$cc" \
      -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" \
      -DHOST_SOURCE="$src/tests/package/package_host.c" >/dev/null
cmake --build "$scratch/fp" >/dev/null
"$scratch/fp/package_host" "$clip" "$scratch/fp.mxf"
echo "install test passed"
