quorvel_add_bench(convert_stages ${CMAKE_CURRENT_SOURCE_DIR}/convert_stages.cpp converter)
