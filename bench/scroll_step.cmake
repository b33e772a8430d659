quorvel_add_bench(scroll_step ${CMAKE_CURRENT_SOURCE_DIR}/scroll_step.cpp quorvel_app)
