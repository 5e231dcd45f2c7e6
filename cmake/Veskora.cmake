# Helpers shared by every folder of the project.

set(VZ_WARNINGS -Wall -Wextra)

# vz_add_library(<target> [FLAT] [LIBS ...]): a static library of every source below the
# calling folder (tests excluded), so new files join without editing CMake. FLAT takes the
# folder's own files only, for a folder whose subfolders are libraries of their own.
function(vz_add_library target)
    cmake_parse_arguments(ARG "FLAT" "" "LIBS" ${ARGN})
    if(ARG_FLAT)
        set(glob GLOB)
    else()
        set(glob GLOB_RECURSE)
    endif()
    file(${glob} sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
        ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(${target} PRIVATE ${VZ_WARNINGS})
    target_link_libraries(${target} PUBLIC ${ARG_LIBS})
endfunction()

# vz_add_test(<target> [LIBS ...]): one GoogleTest binary of every *.cpp in the
# calling folder, registered with ctest. Tests run offscreen, in their own temporary folders.
function(vz_add_test target)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_executable(${target} ${sources})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
    target_compile_options(${target} PRIVATE ${VZ_WARNINGS})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} vztestsupport GTest::gtest Qt6::Test)
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
        TIMEOUT 900)
endfunction()
