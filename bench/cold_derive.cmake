quorvel_add_bench(cold_derive ${CMAKE_CURRENT_SOURCE_DIR}/cold_derive.cpp converter)
