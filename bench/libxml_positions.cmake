quorvel_add_bench(libxml_positions ${CMAKE_CURRENT_SOURCE_DIR}/libxml_positions.cpp platform)
