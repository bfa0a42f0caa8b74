# DXF load and save throughput, beside libdxflib parsing the same drawings.
find_library(KORVO_DXFLIB dxflib REQUIRED)
korvo_bench(dxf_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/dxf_bench.cpp LIBS korvo_dxf korvo_files ${KORVO_DXFLIB})
