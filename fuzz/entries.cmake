# korvo_fuzz_entries: the fuzz targets' bodies as plain functions, built by any compiler, so that
# the fuzzers (clang) and the regression replay in the test suite (any compiler) share them.
set(KORVO_FUZZ_TARGETS dxf_reader settings_file command_line batch_script sima_reader)
if(NOT TARGET korvo_fuzz_entries)
    add_library(korvo_fuzz_entries STATIC
        ${CMAKE_CURRENT_LIST_DIR}/batch_script.cpp
        ${CMAKE_CURRENT_LIST_DIR}/command_line.cpp
        ${CMAKE_CURRENT_LIST_DIR}/drawing_checks.cpp
        ${CMAKE_CURRENT_LIST_DIR}/dxf_reader.cpp
        ${CMAKE_CURRENT_LIST_DIR}/entries.cpp
        ${CMAKE_CURRENT_LIST_DIR}/settings_file.cpp
        ${CMAKE_CURRENT_LIST_DIR}/sima_reader.cpp
    )
    target_include_directories(korvo_fuzz_entries PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(korvo_fuzz_entries PUBLIC korvo_dxf korvo_dxf_mapping korvo_app korvo_host
        korvo_batch korvo_survey korvo_test_support korvo_text)
endif()
