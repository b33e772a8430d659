quorvel_add_bench(problems ${CMAKE_CURRENT_SOURCE_DIR}/problems.cpp qvxml)
