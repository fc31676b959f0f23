# The language, warning, hardening and sanitizer options of every target of the project, held
# by one interface target. The libraries at the bottom (quorvex_text, and the display check,
# which needs nothing else of the project) link it PUBLIC, so every library and program built
# on them gets the same options.
add_library(quorvex_options INTERFACE)
target_compile_features(quorvex_options INTERFACE cxx_std_20)
target_compile_options(quorvex_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                                 -Wsign-conversion
                                                 $<$<BOOL:${QUORVEX_WERROR}>:-Werror>)

# The page's engine steps its CRC registers in WebAssembly's 128-bit vectors, as the native
# builds do in SSE2 or NEON: without them each vector becomes single words, slower than the
# bit loop. Everything the page links is built for them, so the engine's CMakeLists.txt keeps
# no platform branch. The scalar build (the web-scalar preset) is held to the same tests.
if(EMSCRIPTEN AND QUORVEX_WASM_SIMD)
  target_compile_options(quorvex_options INTERFACE -msimd128)
  target_link_options(quorvex_options INTERFACE -msimd128)
endif()

if(QUORVEX_SANITIZE)
  target_compile_options(quorvex_options INTERFACE -fsanitize=address,undefined
                                                   -fno-sanitize-recover=all
                                                   -fno-omit-frame-pointer)
  target_link_options(quorvex_options INTERFACE -fsanitize=address,undefined)
endif()

# What Debian builds its packages with: stack protector, fortified C library calls where the
# compiler optimizes (they need it), and a read-only relocation table bound at start-up. For
# Linux's own programs only: neither the Windows nor the WebAssembly linker knows these.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT QUORVEX_BUILD_FUZZ)
  target_compile_options(quorvex_options INTERFACE -fstack-protector-strong
                         $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>)
  target_link_options(quorvex_options INTERFACE -Wl,-z,relro -Wl,-z,now)
endif()
