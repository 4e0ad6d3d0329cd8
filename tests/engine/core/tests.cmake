# Holds tests that queue main-thread work and end the Director from other threads.
list(APPEND TEST_LABELS threads)
