# Helpers shared by every subsystem library, test and benchmark.

# Warnings are errors in our own code only, never in JUCE's.
function(corvane_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-unused-parameter)
endfunction()

# One static library per subsystem folder: every .cpp in the folder belongs to
# it. Subfolders are libraries of their own, unless RECURSE takes them in (the
# engine groups its files in subfolders but stays one library). EXCLUDE names
# files of the folder that are not part of the library (a program's main).
function(corvane_subsystem_library target)
    cmake_parse_arguments(ARG "RECURSE" "" "LINKS;EXCLUDE" ${ARGN})
    if(ARG_RECURSE)
        file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    else()
        file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    endif()
    foreach(excluded ${ARG_EXCLUDE})
        list(REMOVE_ITEM sources "${CMAKE_CURRENT_SOURCE_DIR}/${excluded}")
    endforeach()
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/Source")
    target_link_libraries(${target} PUBLIC ${ARG_LINKS})
    corvane_warnings(${target})
    set_property(GLOBAL APPEND PROPERTY CORVANE_SUBSYSTEM_LIBRARIES ${target})
endfunction()

# One GoogleTest executable per test folder, labelled by subsystem in ctest.
# RECURSE takes the folder's subfolders in, as for the library it tests.
# ENVIRONMENT sets the tests' environment (one VAR=value).
function(corvane_test_folder target label)
    cmake_parse_arguments(ARG "RECURSE" "ENVIRONMENT" "LINKS" ${ARGN})
    if(ARG_RECURSE)
        file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    else()
        file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    endif()
    add_executable(${target} ${sources})
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
    target_link_libraries(${target} PRIVATE ${ARG_LINKS} corvane_test_support GTest::gtest GTest::gtest_main)
    corvane_warnings(${target})
    set(environment)
    if(ARG_ENVIRONMENT)
        set(environment ENVIRONMENT "${ARG_ENVIRONMENT}")
    endif()
    gtest_discover_tests(${target}
        PROPERTIES LABELS ${label} ${environment}
        DISCOVERY_TIMEOUT 60
        WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
endfunction()
