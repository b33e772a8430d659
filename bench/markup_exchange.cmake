quorvel_add_bench(markup_exchange ${CMAKE_CURRENT_SOURCE_DIR}/markup_exchange.cpp quorvel_app Qt6::Widgets)
