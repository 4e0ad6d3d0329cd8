# The asynchronous texture loader runs a worker thread.
list(APPEND TEST_LABELS threads)
