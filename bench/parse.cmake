quorvel_add_bench(parse ${CMAKE_CURRENT_SOURCE_DIR}/parse.cpp qvxml)
