# The undo history: 100 steps on a drawing of 100,000 entities, and what the history holds.
korvo_bench(undo_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/undo_bench.cpp LIBS korvo_host)
