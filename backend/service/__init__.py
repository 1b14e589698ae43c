"""The local processing service the editor calls over HTTP on the loopback interface."""
