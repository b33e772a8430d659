quorvel_add_bench(markup ${CMAKE_CURRENT_SOURCE_DIR}/markup.cpp qvxml Qt6::Gui)
