# The setup dialog in the test process: layout and keyboard, change rules, Defaults,
# Cancel, OK with its checks and the save. Run at 96 and at 120 dots per inch.
set(QV_FSETUP_TESTS fsetup_test.cpp fsetup_rules_test.cpp fsetup_ok_test.cpp)
qv_test(fsetup_test SOURCES ${QV_FSETUP_TESTS} DEPENDS winhlp32)
qv_test(fsetup_test SOURCES ${QV_FSETUP_TESTS} ENV QV_LOGPIXELS=120)
