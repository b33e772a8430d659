quorvel_add_bench(model_memory ${CMAKE_CURRENT_SOURCE_DIR}/model_memory.cpp qvxml)
