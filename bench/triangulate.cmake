# Ear division on convex, parcel-like, comb, spiral, star and collinear outlines of 1,000 and
# 10,000 vertices beside GEOS's constrained Delaunay triangulation.
find_path(GEOS_C_INCLUDE geos_c.h REQUIRED)
find_library(GEOS_C_LIBRARY geos_c REQUIRED)
korvo_bench(triangulate_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/triangulate_bench.cpp
    LIBS korvo_division ${GEOS_C_LIBRARY})
target_include_directories(triangulate_bench PRIVATE ${GEOS_C_INCLUDE})
