#!/bin/sh
# ctest's launcher of the test programs that link the web engine (kvx_web): without a
# display they run under xvfb-run -a, so the engine starts; listing the tests needs none.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
  case " $* " in
    *" --gtest_list_tests "*) ;;
    # Two programs started at once may race for a display number: start the search at one
    # of their own.
    *) exec xvfb-run -a -n $((100 + $$ % 4000)) -s "-screen 0 1024x768x24" "$@" ;;
  esac
fi
exec "$@"
