quorvel_add_bench(completion_popup ${CMAKE_CURRENT_SOURCE_DIR}/completion_popup.cpp quorvel_app Qt6::Widgets)
target_compile_definitions(completion_popup PRIVATE QUORVEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
