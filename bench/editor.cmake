quorvel_add_bench(editor ${CMAKE_CURRENT_SOURCE_DIR}/editor.cpp quorvel_app)
