# GAME_SANITIZE applies to every target of the tree (set before any target).
if(GAME_SANITIZE)
  set(_san_flags -fsanitize=${GAME_SANITIZE} -fno-omit-frame-pointer)
  if(GAME_SANITIZE MATCHES "undefined")
    list(APPEND _san_flags -fno-sanitize-recover=undefined)
  endif()
  add_compile_options(${_san_flags})
  add_link_options(-fsanitize=${GAME_SANITIZE})
endif()

# The fuzz build instruments every library for coverage; the targets link
# libFuzzer's main themselves.
if(GAME_BUILD_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
