# The window toolkit, the main window and the About box.

# Stand-ins for the URL opener and the help viewer: each appends what it was asked to a log.
qv_standin(rundll32 standin/rundll32.cpp)
qv_standin(winhlp32 standin/winhlp32.cpp)
set_target_properties(rundll32 winhlp32 PROPERTIES WIN32_EXECUTABLE TRUE)

# Shows the windows for scripts/screenshots.sh.
qv_standin(qv_shots shots.cpp ${CMAKE_SOURCE_DIR}/resources/QVServer.rc)
target_link_libraries(qv_shots PRIVATE qvcore)
set_target_properties(qv_shots PROPERTIES WIN32_EXECUTABLE TRUE)
target_link_options(qv_shots PRIVATE -municode)

set(QV_WINDOWS_TESTS toolkit_test.cpp fmain_test.cpp fabout_test.cpp)
qv_test(windows_test SOURCES ${QV_WINDOWS_TESTS} DEPENDS rundll32 winhlp32 QVServer)
qv_test(windows_test SOURCES ${QV_WINDOWS_TESTS} ENV QV_LOGPIXELS=120)
