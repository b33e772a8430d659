quorvel_add_bench(search ${CMAKE_CURRENT_SOURCE_DIR}/search.cpp quorvel_app Qt6::Widgets)
