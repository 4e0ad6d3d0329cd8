# Warnings for the project's own code. Generated code (protobuf) is built
# without them and its headers are included as system headers.
function(game_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()
