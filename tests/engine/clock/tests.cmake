# Holds tests that read the clocks from several threads.
list(APPEND TEST_LABELS threads)
