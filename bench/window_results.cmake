quorvel_add_bench(window_results ${CMAKE_CURRENT_SOURCE_DIR}/window_results.cpp quorvel_app Qt6::Widgets)
