qv_test(qv_test SOURCES qv_test.cpp)
