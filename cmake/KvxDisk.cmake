# kvx_check_disk(): stops the configure step, with what to do, when the build folder's disk
# has too little free space for what this configuration builds: a full disk otherwise shows
# as "No space left on device" in some compile step. The figures are those
# tools/build-size.sh measures (docs/ci.md), rounded up; what the folder already holds
# counts as available, so configuring a finished build again passes. KVX_DISK_CHECK=OFF
# skips the check.
option(KVX_DISK_CHECK "Check the free disk before building" ON)

function(kvx_check_disk)
  if(NOT KVX_DISK_CHECK)
    return()
  endif()
  # GB of 10^9 bytes a build of this configuration takes from nothing.
  if(KVX_FUZZ)
    set(need 1)
    set(what "the fuzz targets")
  elseif(KVX_SANITIZE AND KVX_SANITIZER STREQUAL "thread")
    set(need 2)
    set(what "the thread sanitizer build")
  elseif(KVX_SANITIZE)
    set(need 6)
    set(what "the sanitized build of everything")
  else()
    set(need 4)
    set(what "a build of everything")
  endif()
  execute_process(COMMAND df -B1 --output=avail ${CMAKE_BINARY_DIR}
                  OUTPUT_VARIABLE df_out RESULT_VARIABLE df_rc ERROR_QUIET)
  if(NOT df_rc EQUAL 0 OR NOT df_out MATCHES "([0-9]+)[ \t\n]*$")
    return()
  endif()
  set(free ${CMAKE_MATCH_1})
  execute_process(COMMAND du -sb ${CMAKE_BINARY_DIR} OUTPUT_VARIABLE du_out ERROR_QUIET)
  set(held 0)
  if(du_out MATCHES "^([0-9]+)")
    set(held ${CMAKE_MATCH_1})
  endif()
  math(EXPR need_bytes "${need} * 1000000000")
  math(EXPR have "${free} + ${held}")
  if(have LESS need_bytes)
    math(EXPR free_tenths "${free} / 100000000")
    math(EXPR free_gb "${free_tenths} / 10")
    math(EXPR free_dec "${free_tenths} % 10")
    message(FATAL_ERROR
      "Not enough free disk for ${what} in ${CMAKE_BINARY_DIR}: it needs about ${need} GB "
      "and the disk has ${free_gb}.${free_dec} GB free (the compiler cache, ccache, needs about "
      "1 GB more on a first build). Free some space, or build in a folder on a larger disk "
      "(KVX_BUILD_DIR=... for tools/build.sh, -B ... for cmake). -DKVX_DISK_CHECK=OFF skips this check.")
  endif()
endfunction()
