# Object snaps under the cursor on a drawing of 100,000 lines.
korvo_bench(snaps_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/snaps_bench.cpp LIBS korvo_host)
