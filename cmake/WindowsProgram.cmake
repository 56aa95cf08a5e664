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
