quorvel_add_bench(derive ${CMAKE_CURRENT_SOURCE_DIR}/derive.cpp converter)
