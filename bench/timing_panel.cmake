quorvel_add_bench(timing_panel ${CMAKE_CURRENT_SOURCE_DIR}/timing_panel.cpp quorvel_app Qt6::Widgets)
