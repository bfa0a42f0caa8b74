# Drawing 100,000 segments onto a QImage: full view, smoothed, and zoomed in (culling).
korvo_bench(render_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/render_bench.cpp LIBS korvo_render)
