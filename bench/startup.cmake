quorvel_add_bench(startup ${CMAKE_CURRENT_SOURCE_DIR}/startup.cpp quorvel_app)
