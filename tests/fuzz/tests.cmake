# The fuzz targets' shared harness (fuzz/FuzzSupport.h).
target_include_directories(${TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/fuzz)
