quorvel_add_bench(document_save ${CMAKE_CURRENT_SOURCE_DIR}/document_save.cpp quorvel_app)
