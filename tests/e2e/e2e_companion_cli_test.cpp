// End-to-end runs of the companions' command lines: every argument list
// with its exit code and message, and output that cannot be written.
