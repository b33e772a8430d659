quorvel_add_bench(xpath_panel ${CMAKE_CURRENT_SOURCE_DIR}/xpath_panel.cpp quorvel_app Qt6::Widgets)
