# Warnings, hardening and sanitizers that every target of the project gets.
function(quorvex_set_options target)
  quorvex_harden(${target})
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                           -Wsign-conversion)
  if(QUORVEX_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(QUORVEX_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined
                                             -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# What Debian builds its packages with: stack protector, fortified C library calls where the
# compiler optimizes (they need it), and a read-only relocation table bound at start-up. For
# Linux's own programs only: neither the Windows nor the WebAssembly linker knows these.
function(quorvex_harden target)
  if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR QUORVEX_BUILD_FUZZ)
    return()
  endif()
  target_compile_options(${target} PRIVATE -fstack-protector-strong
                         $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>)
  target_link_options(${target} PRIVATE -Wl,-z,relro -Wl,-z,now)
endfunction()
