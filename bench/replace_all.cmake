quorvel_add_bench(replace_all ${CMAKE_CURRENT_SOURCE_DIR}/replace_all.cpp quorvel_app)
