quorvel_add_bench(keystroke ${CMAKE_CURRENT_SOURCE_DIR}/keystroke.cpp quorvel_app Qt6::Widgets)
