# brindlemark_add_test(NAME name SOURCES a.cpp ... LIBS lib ... [RESOURCE_LOCK resource])
# One GoogleTest executable per unit; every test runs with Qt's offscreen platform and a HOME and
# XDG folders inside the build tree, so that no test touches the user's settings or desktop.
find_package(GTest REQUIRED)
include(GoogleTest)

function(brindlemark_add_test)
    cmake_parse_arguments(T "" "NAME;RESOURCE_LOCK" "SOURCES;LIBS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
    target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
    set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    set(env "QT_QPA_PLATFORM=offscreen"
            "BRINDLEMARK_TEST_BIN=${CMAKE_BINARY_DIR}/bin"
            "BRINDLEMARK_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
            "HOME=${CMAKE_BINARY_DIR}/test-home"
            "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/.config"
            "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-home/.local/share")
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/test-home)
    # The discovery script flattens list-valued PROPERTIES, so an ENVIRONMENT of several variables
    # would arrive split; the environment is set by running each test through `cmake -E env`.
    set_target_properties(${T_NAME} PROPERTIES CROSSCOMPILING_EMULATOR "${CMAKE_COMMAND};-E;env;${env}")
    # A RESOURCE_LOCK keeps the tests of executables that share something on disk (the files
    # beside the test programs) from running at the same time.
    set(properties TIMEOUT 300)
    if(T_RESOURCE_LOCK)
        list(APPEND properties RESOURCE_LOCK ${T_RESOURCE_LOCK})
    endif()
    gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()
