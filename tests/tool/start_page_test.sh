#!/bin/bash
# QXReader --page with a name that is no page: exit status 2 and the page names on standard error,
# before any window or lock (scripts/run-workbench.sh --page passes the status on).
#   start_page_test.sh QXREADER
set -u
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
err=$(XDG_RUNTIME_DIR=$runtime QXREADER_HOME=$runtime QT_QPA_PLATFORM=offscreen timeout 30 "$1" --page NoSuchPage 2>&1)
status=$?
[ $status = 2 ] || { echo "FAIL: exit status $status, not 2: $err"; exit 1; }
case $err in
    *"QXReader: no page 'NoSuchPage'; the pages are: "*TabEvaluation*) ;;
    *) echo "FAIL: no list of pages: $err"; exit 1 ;;
esac
echo "ok: $err"
