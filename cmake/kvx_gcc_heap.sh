#!/bin/sh
# The compiler cache's prefix command (CCACHE_PREFIX, set by CMakeLists.txt with
# KVX_COMPILER_HEAP): runs GCC with its first garbage collection at 1 GB of heap instead of
# 128 MB. Same code out; ccache leaves the prefix out of its key, so builds with and without
# it share their cache entries.
exec "$@" --param=ggc-min-heapsize=1048576
