quorvel_add_bench(xslt_command ${CMAKE_CURRENT_SOURCE_DIR}/xslt_command.cpp quorvel_app Qt6::Widgets)
