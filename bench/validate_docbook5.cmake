quorvel_add_bench(validate_docbook5 ${CMAKE_CURRENT_SOURCE_DIR}/validate_docbook5.cpp qvxml)
