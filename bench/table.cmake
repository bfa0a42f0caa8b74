# The area table of 10,000 numbered triangles on the embedded host, stage by stage.
korvo_bench(table_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/table_bench.cpp
            LIBS korvo_table korvo_host)
# The test support's embedded host and palette.
target_include_directories(table_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests)
