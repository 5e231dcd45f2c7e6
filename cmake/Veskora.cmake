# Helpers shared by every folder of the project.

set(VZ_WARNINGS -Wall -Wextra)

# A build that finds memory faults and undefined behaviour as they happen, in a folder of its own
# (scripts/build.sh --sanitize makes build-asan/). A fault ends the program with its stack; the engine
# and Qt are not instrumented, so only the suite's own code is checked.
option(VESKORA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(VESKORA_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
    # Tests whose means do not work under the sanitizers (a capped address space) skip themselves.
    add_compile_definitions(VESKORA_SANITIZE=1)
endif()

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
    # SLOW: a test filter of long-running tests (processes killed at drawn moments) that ctest runs as an entry
    # of its own, beside the rest, so the two halves of one binary run side by side.
    cmake_parse_arguments(ARG "" "SLOW" "LIBS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_executable(${target} ${sources})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
    target_compile_options(${target} PRIVATE ${VZ_WARNINGS})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} vztestsupport GTest::gtest Qt6::Test)
    if(ARG_SLOW)
        add_test(NAME ${target} COMMAND ${target} --gtest_filter=-${ARG_SLOW})
        add_test(NAME ${target}_slow COMMAND ${target} --gtest_filter=${ARG_SLOW})
        set(entries ${target} ${target}_slow)
    else()
        add_test(NAME ${target} COMMAND ${target})
        set(entries ${target})
    endif()
    set_tests_properties(${entries} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
        TIMEOUT 900)
endfunction()
