quorvel_add_bench(format ${CMAKE_CURRENT_SOURCE_DIR}/format.cpp qvxml)
