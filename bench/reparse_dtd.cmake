quorvel_add_bench(reparse_dtd ${CMAKE_CURRENT_SOURCE_DIR}/reparse_dtd.cpp qvxml)
