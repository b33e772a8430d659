quorvel_add_bench(reindent ${CMAKE_CURRENT_SOURCE_DIR}/reindent.cpp quorvel_app)
