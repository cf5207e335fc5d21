# brindlemark_add_test(NAME name SOURCES a.cpp ... LIBS lib ... [RESOURCE_LOCK resource])
# One GoogleTest executable per unit; every test runs with Qt's offscreen platform and a HOME and
# XDG folders inside the build tree, so that no test touches the user's settings or desktop.
find_package(GTest REQUIRED)
include(GoogleTest)

# Tests of a platform's own files are named <unit>_<platform>.cpp.
if(WIN32)
    set(BRINDLEMARK_TEST_PLATFORM windows)
else()
    set(BRINDLEMARK_TEST_PLATFORM unix)
endif()

function(brindlemark_add_test)
    cmake_parse_arguments(T "" "NAME;RESOURCE_LOCK" "SOURCES;LIBS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    # Tests read pictures back with Qt's own decoders, independent of the code under test.
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} Qt6::Gui GTest::gtest GTest::gtest_main)
    target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
    set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    # A static Qt links only its default platform plugin into a program; tests run offscreen.
    get_target_property(qt_core_type Qt6::Core TYPE)
    if(qt_core_type STREQUAL "STATIC_LIBRARY")
        qt_import_plugins(${T_NAME} INCLUDE Qt6::QOffscreenIntegrationPlugin)
    endif()
    # A Windows build runs its tests under Wine, which shows the Linux root as drive Z:.
    set(drive "")
    if(CMAKE_CROSSCOMPILING AND WIN32)
        set(drive "Z:")
    endif()
    set(env "QT_QPA_PLATFORM=offscreen"
            "BRINDLEMARK_TEST_BIN=${drive}${CMAKE_BINARY_DIR}/bin"
            "BRINDLEMARK_SOURCE_DIR=${drive}${PROJECT_SOURCE_DIR}"
            "HOME=${CMAKE_BINARY_DIR}/test-home"
            "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/.config"
            "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-home/.local/share")
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/test-home)
    # The discovery script flattens list-valued PROPERTIES, so an ENVIRONMENT of several variables
    # would arrive split; the environment is set by running each test through `cmake -E env`.
    # A cross build's own emulator (Wine) comes after the environment.
    set(run ${CMAKE_COMMAND} -E env ${env} ${CMAKE_CROSSCOMPILING_EMULATOR})
    set_target_properties(${T_NAME} PROPERTIES CROSSCOMPILING_EMULATOR "${run}")
    # Every start under an emulator is slow: there each program runs once with all its cases.
    if(CMAKE_CROSSCOMPILING)
        set(properties TIMEOUT 900)
    else()
        set(properties TIMEOUT 300)
    endif()
    # A RESOURCE_LOCK keeps the tests of executables that share something on disk (the files
    # beside the test programs) from running at the same time.
    if(T_RESOURCE_LOCK)
        list(APPEND properties RESOURCE_LOCK ${T_RESOURCE_LOCK})
    endif()
    if(CMAKE_CROSSCOMPILING)
        add_test(NAME ${T_NAME} COMMAND ${T_NAME})
        set_tests_properties(${T_NAME} PROPERTIES ${properties})
    else()
        gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
    endif()
endfunction()
