quorvel_add_bench(xml_tree ${CMAKE_CURRENT_SOURCE_DIR}/xml_tree.cpp platform)
