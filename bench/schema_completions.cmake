quorvel_add_bench(schema_completions ${CMAKE_CURRENT_SOURCE_DIR}/schema_completions.cpp platform)
