# Cross build for 32-bit Windows with Debian's clang, on the MinGW-w64 headers
# and the C++ headers and libraries of Debian's MinGW-w64 GCC (the same ones
# cmake/mingw-i686.cmake builds with). Clang does not find GCC's C++ folders
# by itself, so they are named here. The thread model is posix, as in the GCC
# build (GoogleTest needs std::mutex, which GCC 12's win32 model lacks); its
# libstdc++ and libgcc_eh need winpthreads after them on the link line.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ZORTH_MINGW_THREADS posix CACHE STRING "Thread model of the MinGW-w64 GCC libraries: win32 or posix")

set(zorth_triple i686-w64-mingw32)
set(zorth_sysroot /usr/${zorth_triple})
file(GLOB zorth_gcc_dirs LIST_DIRECTORIES true /usr/lib/gcc/${zorth_triple}/*-${ZORTH_MINGW_THREADS})
if(NOT zorth_gcc_dirs)
  message(FATAL_ERROR "No MinGW-w64 GCC for the ${ZORTH_MINGW_THREADS} thread model in /usr/lib/gcc/${zorth_triple}; run scripts/setup.sh")
endif()
list(SORT zorth_gcc_dirs COMPARE NATURAL ORDER DESCENDING)
list(GET zorth_gcc_dirs 0 zorth_gcc)

set(CMAKE_C_COMPILER clang)
set(CMAKE_C_COMPILER_TARGET ${zorth_triple})
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET ${zorth_triple})
set(CMAKE_RC_COMPILER ${zorth_triple}-windres)
set(CMAKE_AR ${zorth_triple}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${zorth_triple}-ranlib CACHE FILEPATH "")

set(CMAKE_C_FLAGS_INIT "--sysroot=${zorth_sysroot}")
set(CMAKE_CXX_FLAGS_INIT "--sysroot=${zorth_sysroot}")
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES
  ${zorth_gcc}/include/c++ ${zorth_gcc}/include/c++/${zorth_triple} ${zorth_gcc}/include/c++/backward)

set(CMAKE_FIND_ROOT_PATH ${zorth_sysroot})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# One .exe that needs no MinGW runtime DLLs (clang's MinGW driver links
# libgcc and libstdc++ statically with -static). -B makes clang link GCC's
# crtbegin.o and crtend.o instead of the MinGW-w64 runtime's empty ones: only
# GCC's register the unwind tables, and without them every thrown exception
# ends the program (abort) instead of reaching its catch.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -B${zorth_gcc} -L${zorth_gcc}")
# The libraries every C++ program links last (CMake's usual Windows list);
# with the posix thread model, libstdc++ and libgcc_eh first, then winpthreads.
set(zorth_windows_libraries "-lkernel32 -luser32 -lgdi32 -lwinspool -lshell32 -lole32 -loleaut32 -luuid -lcomdlg32 -ladvapi32")
if(ZORTH_MINGW_THREADS STREQUAL "posix")
  set(zorth_windows_libraries "-lstdc++ -lgcc_eh -lpthread ${zorth_windows_libraries}")
endif()
set(CMAKE_CXX_STANDARD_LIBRARIES "${zorth_windows_libraries}" CACHE STRING "Libraries linked into every C++ program")
set(CMAKE_EXE_LINKER_FLAGS_MINSIZEREL_INIT "-s")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
