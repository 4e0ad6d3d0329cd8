# Holds tests that read and change search paths from several threads.
list(APPEND TEST_LABELS threads)
