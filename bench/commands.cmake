# Whole commands (群選択, 自動) through the batch program's run on generated maps of 1,000 to
# 100,000 segments, beside a load and save of the same drawing and GEOS's constrained Delaunay
# triangulation.
find_path(GEOS_C_INCLUDE geos_c.h REQUIRED)
find_library(GEOS_C_LIBRARY geos_c REQUIRED)
korvo_bench(commands_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/commands_bench.cpp
    LIBS korvo_batch ${GEOS_C_LIBRARY})
target_include_directories(commands_bench PRIVATE ${GEOS_C_INCLUDE})
