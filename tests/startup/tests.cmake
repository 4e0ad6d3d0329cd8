# The data-file check runs its worker thread against a local HTTP server.
list(APPEND TEST_LABELS threads)
