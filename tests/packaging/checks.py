"""What the packaging tests share: checks that note a failure and go on, and
the closing line that counts them."""

failures = []
passed = 0


def check(ok, what):
    global passed
    if ok:
        passed += 1
    else:
        failures.append(what)


def report():
    """Prints the failures and the counts; the exit status of the test."""
    for failure in failures:
        print("FAIL:", failure)
    print(f"{passed} passed, {len(failures)} failed")
    return 1 if failures else 0
