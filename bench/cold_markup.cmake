quorvel_add_bench(cold_markup ${CMAKE_CURRENT_SOURCE_DIR}/cold_markup.cpp qvxml)
