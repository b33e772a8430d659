quorvel_add_bench(xslt ${CMAKE_CURRENT_SOURCE_DIR}/xslt.cpp qvxml)
