# Generates C++ from a .proto file with the system's protoc at build time.
# game_protobuf_library(<target> <proto file> <subdir under gen/>)
find_program(PROTOC_EXECUTABLE protoc REQUIRED)

function(game_protobuf_library target proto subdir)
  get_filename_component(_abs ${proto} ABSOLUTE)
  get_filename_component(_dir ${_abs} DIRECTORY)
  get_filename_component(_name ${_abs} NAME_WE)
  set(_out ${CMAKE_BINARY_DIR}/gen/${subdir})
  file(MAKE_DIRECTORY ${_out})
  add_custom_command(
    OUTPUT ${_out}/${_name}.pb.cc ${_out}/${_name}.pb.h
    COMMAND ${PROTOC_EXECUTABLE} --proto_path=${_dir} --cpp_out=${_out} ${_abs}
    DEPENDS ${_abs}
    COMMENT "protoc ${_name}.proto"
    VERBATIM)
  add_library(${target} STATIC ${_out}/${_name}.pb.cc ${_out}/${_name}.pb.h)
  target_include_directories(${target} SYSTEM PUBLIC ${CMAKE_BINARY_DIR}/gen)
  target_link_libraries(${target} PUBLIC PkgConfig::PROTOBUF)
endfunction()
