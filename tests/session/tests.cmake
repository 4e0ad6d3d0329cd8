# The session tests run the socket's threads against a loopback server.
list(APPEND TEST_LABELS threads)
