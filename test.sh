#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVIA_SANITIZE=ON >/dev/null
cmake --build build/asan --parallel
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
# intercept_tls_get_addr=0: the leak checker's own scan of thread-local storage of libraries
# loaded at run time can crash at exit ("Tracer caught signal 11") after a test has passed.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp
ctest --test-dir build/asan --output-on-failure --parallel "$(nproc)" "$@"
