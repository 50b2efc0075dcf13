# The build's check of the includes against the library layers (cmake/KvxLayers.cmake), run
# when a source or header changes: cmake -DKVX_ROOT=<source root> -DKVX_DATA=<the folders,
# written at configure time> -DKVX_STAMP=<file touched when the check passes> -P this file.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/KvxLayers.cmake)
include(${KVX_DATA})
kvx_include_errors(${KVX_ROOT} errors)
if(errors)
  kvx_layers_fail(${errors})
endif()
file(TOUCH ${KVX_STAMP})
