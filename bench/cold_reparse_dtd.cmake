quorvel_add_bench(cold_reparse_dtd ${CMAKE_CURRENT_SOURCE_DIR}/cold_reparse_dtd.cpp qvxml)
