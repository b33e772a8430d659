quorvel_add_bench(infer ${CMAKE_CURRENT_SOURCE_DIR}/infer.cpp converter)
