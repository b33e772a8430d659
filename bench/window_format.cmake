quorvel_add_bench(window_format ${CMAKE_CURRENT_SOURCE_DIR}/window_format.cpp quorvel_app Qt6::Widgets)
