# The embedded host's selection engine on a drawing of 100,000 entities.
korvo_bench(host_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/host_bench.cpp LIBS korvo_host)
