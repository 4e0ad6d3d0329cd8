# The sender tests run the real session against a loopback server.
list(APPEND TEST_LABELS threads)
