# Builds for hunting memory faults. The sanitizer flags themselves come in through CMAKE_CXX_FLAGS
# (./test --sanitize, ./test --fuzz) so that every target of the build gets them alike.
#
# The engine's own heaps carve their blocks out of one big region, so an overrun from one block into
# the next is invisible to AddressSanitizer: TOLVO_HOST_ALLOCATOR sends the main heap's and the second
# bank's blocks to the host allocator instead, with the same ceilings.
option(TOLVO_HOST_ALLOCATOR "Serve the main heap and the second bank from the host allocator, same ceilings" OFF)
option(TOLVO_FUZZ "Build the libFuzzer targets in fuzz/ (clang)" OFF)

if(TOLVO_HOST_ALLOCATOR)
  set_property(SOURCE ${CMAKE_SOURCE_DIR}/engine/core/Tavik_MemoryManagement_System.cpp
               ${CMAKE_SOURCE_DIR}/engine/platform/Tavik_Wii_MEM2.cpp
               APPEND PROPERTY COMPILE_DEFINITIONS TOLVO_HOST_ALLOCATOR=1)
endif()

if(TOLVO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "The fuzz targets need clang (configure with CC=clang CXX=clang++)")
  endif()
  add_subdirectory(fuzz)
endif()
