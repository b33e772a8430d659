quorvel_add_bench(web_preview ${CMAKE_CURRENT_SOURCE_DIR}/web_preview.cpp quorvel_webpreview Qt6::Widgets)
