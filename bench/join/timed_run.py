#!/usr/bin/env python3
"""Runs a command once and prints "seconds kilobytes": its wall time and the peak resident memory
of its largest process (ru_maxrss from wait4, which /usr/bin/time's %M reports too).

usage: timed_run.py ERROR_FILE COMMAND...
The clock is read just before the command is spawned and just after it is reaped, so the time
leaves out starting helpers such as /usr/bin/time and date (about 3 ms a run on the bench
machine, the same for every tool, which made the fastest tool's share look larger). Standard
output goes to /dev/null and standard error to ERROR_FILE. Exits with the command's status.
"""
import os
import sys
import time


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    error_file, command = sys.argv[1], sys.argv[2:]
    null = os.open(os.devnull, os.O_WRONLY)
    errors = os.open(error_file, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
    actions = [(os.POSIX_SPAWN_DUP2, null, 1), (os.POSIX_SPAWN_DUP2, errors, 2)]
    start = time.perf_counter()
    pid = os.posix_spawnp(command[0], command, os.environ, file_actions=actions)
    _, status, usage = os.wait4(pid, 0)
    seconds = time.perf_counter() - start
    code = os.waitstatus_to_exitcode(status)
    print(f"{seconds:.4f} {usage.ru_maxrss}")
    sys.exit(code if code >= 0 else 128 - code)


if __name__ == "__main__":
    main()
