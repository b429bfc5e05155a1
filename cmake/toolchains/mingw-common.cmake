# The part of the MinGW-w64 toolchain files both triples share; SHOWSAVER_MINGW_TRIPLE is set by
# the including file.

# The POSIX thread model: the core's download thread uses std::thread, which the "win32" model of
# this compiler generation lacks. winpthread is linked statically with everything else.
set(CMAKE_C_COMPILER ${SHOWSAVER_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SHOWSAVER_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${SHOWSAVER_MINGW_TRIPLE}-windres)

# The libraries scripts/windows-deps built. The deps build itself runs with this toolchain too
# and sets SHOWSAVER_WINDEPS_BUILDING (in the environment and the cache), so it does not look
# for its own output. The environment carries them
# into try_compile projects, which read this file again without our cache.
if(NOT SHOWSAVER_WINDEPS_BUILDING AND NOT DEFINED ENV{SHOWSAVER_WINDEPS_BUILDING}
   AND NOT DEFINED ENV{SHOWSAVER_WINDEPS_PREFIX})
  execute_process(
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/../../scripts/windows-deps
    OUTPUT_VARIABLE windeps_output
    OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE windeps_result)
  if(NOT windeps_result EQUAL 0)
    message(FATAL_ERROR "scripts/windows-deps failed")
  endif()
  string(REGEX REPLACE ".*\n" "" windeps_prefix "${windeps_output}")
  set(ENV{SHOWSAVER_WINDEPS_PREFIX} "${windeps_prefix}")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${SHOWSAVER_MINGW_TRIPLE})
if(DEFINED ENV{SHOWSAVER_WINDEPS_PREFIX})
  list(PREPEND CMAKE_FIND_ROOT_PATH $ENV{SHOWSAVER_WINDEPS_PREFIX}/${SHOWSAVER_MINGW_TRIPLE})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# zlib: MinGW's libz.dll.a sits beside libz.a, and a program linked against the import library
# would need zlib1.dll beside it. Only the static archive will do.
set(ZLIB_USE_STATIC_LIBS ON)
set(ZLIB_LIBRARY /usr/${SHOWSAVER_MINGW_TRIPLE}/lib/libz.a CACHE FILEPATH "")
set(ZLIB_INCLUDE_DIR /usr/${SHOWSAVER_MINGW_TRIPLE}/include CACHE PATH "")
