# The built console run as a process beside the stand-in engine. Split into programs of
# their own so that the waits for the 10-second poll run side by side under ctest -j.

# Stand-in for the engine: records its command line, removes the termination marker when
# told to (QV_ENGINE_STOP_MS).
qv_standin(QVManager standin/QVManager.cpp)
set_target_properties(QVManager PROPERTIES WIN32_EXECUTABLE TRUE)

set(QV_CONSOLE_DEPENDS QVServer QVManager winhlp32)
qv_test(console_start_test SOURCES console_start_test.cpp DEPENDS ${QV_CONSOLE_DEPENDS})
qv_test(console_service_test SOURCES console_service_test.cpp DEPENDS ${QV_CONSOLE_DEPENDS})
qv_test(console_shutdown_test SOURCES console_shutdown_test.cpp DEPENDS ${QV_CONSOLE_DEPENDS})
qv_test(console_close_test SOURCES console_close_test.cpp DEPENDS ${QV_CONSOLE_DEPENDS})
qv_test(console_wait_test SOURCES console_wait_test.cpp DEPENDS ${QV_CONSOLE_DEPENDS})
qv_test(console_mend_test SOURCES console_mend_test.cpp DEPENDS ${QV_CONSOLE_DEPENDS})

# A bare window of the console's size and frame, and the start-up benchmark (scripts/bench.sh).
qv_standin(qv_bare bench/bare.cpp)
set_target_properties(qv_bare PROPERTIES WIN32_EXECUTABLE TRUE)
qv_standin(qv_measure bench/measure.cpp)
target_link_libraries(qv_measure PRIVATE psapi)
add_dependencies(qv_measure qv_bare QVManager QVServer)
