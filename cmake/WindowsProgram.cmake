# The Windows headers as of Windows 10, the same with every SDK and compiler.
# A function older Windows versions lack is looked up at run time
# (platform/win32/late_calls.h), never imported: scripts/check-windows-imports.sh
# holds the .exe to platform/win32/imports.txt.
if(WIN32)
  add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00)
endif()

# A Windows program of this project: the W functions, a wide-character entry
# point (wWinMain or wmain). MinGW needs -municode for that entry point; its
# toolchain file already links everything statically. MSVC finds the entry
# point by itself, and CMAKE_MSVC_RUNTIME_LIBRARY makes its runtime static.
function(zorth_windows_program target)
  target_compile_definitions(${target} PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
  if(MINGW)
    target_link_options(${target} PRIVATE -municode)
  endif()
endfunction()
