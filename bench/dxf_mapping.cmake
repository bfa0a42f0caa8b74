# Drawings through the host model: loading (reading and mapping) and saving the largest corpus
# file and a generated 100,000-entity drawing, in entities per second.
korvo_bench(dxf_mapping_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/dxf_mapping_bench.cpp LIBS korvo_dxf_mapping korvo_files)
