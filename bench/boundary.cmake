# The boundary finder beside GEOS on parcel maps of 1,000 to 100,000 segments (first pick and
# repeated pick), the group selection's search for triangles, and the division of a 10,000-vertex
# parcel outline.
find_path(GEOS_C_INCLUDE geos_c.h REQUIRED)
find_library(GEOS_C_LIBRARY geos_c REQUIRED)
korvo_bench(boundary_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/boundary_bench.cpp
    LIBS korvo_host korvo_division ${GEOS_C_LIBRARY})
target_include_directories(boundary_bench PRIVATE ${GEOS_C_INCLUDE})
