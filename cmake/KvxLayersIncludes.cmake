# The build's check of the includes against the library layers (cmake/KvxLayers.cmake), run
# when a source or header changes: cmake -DKVX_ROOT=<source root> -DKVX_DATA=<the folders,
# written at configure time> -DKVX_STAMP=<file touched when the check passes> -P this file.
# -DKVX_ONLY=<folder> checks only the includes of that folder's own files.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/KvxLayers.cmake)
include(${KVX_DATA})
if(DEFINED KVX_ONLY)
  set(KVX_LAYERS_ONLY "${KVX_ONLY}")
endif()
kvx_include_errors(${KVX_ROOT} errors)
if(errors)
  kvx_layers_fail(${errors})
endif()
get_filename_component(stamp_dir ${KVX_STAMP} DIRECTORY)
file(MAKE_DIRECTORY ${stamp_dir})
file(TOUCH ${KVX_STAMP})
