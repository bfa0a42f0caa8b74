# Polygon triangulation: time per call on parcel-like outlines of 100 to 10,000 vertices.
korvo_bench(triangulate_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/triangulate_bench.cpp LIBS korvo_division)
