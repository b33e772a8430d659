quorvel_add_bench(cold_format ${CMAKE_CURRENT_SOURCE_DIR}/cold_format.cpp qvxml)
