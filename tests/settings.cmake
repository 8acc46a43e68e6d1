# The settings and system-access layer (qv_test is declared in qv.cmake).
qv_test(registry_test SOURCES registry_test.cpp setup_test.cpp)
qv_test(boxes_test SOURCES boxes_test.cpp)
