# The real forms on a screen smaller than they are.
qv_test(smallscreen_test SOURCES smallscreen_test.cpp ENV QV_SCREEN=320x240x24)
qv_test(smallscreen_test SOURCES smallscreen_test.cpp ENV QV_SCREEN=320x240x24 QV_LOGPIXELS=120)
