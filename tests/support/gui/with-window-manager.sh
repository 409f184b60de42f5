#!/bin/sh
# Runs a window test with a window manager on the display xvfb-run made, as
# on a person's desktop: it places, frames and sizes windows as they map.
# With ARB_WM_LEAVES_ALT_DRAG=1 the manager leaves a drag with Alt held to
# the programs, as desktops set up for them do (its own default moves the
# window under the pointer).
config=
if [ "${ARB_WM_LEAVES_ALT_DRAG:-}" = 1 ] && [ -r /etc/xdg/openbox/rc.xml ]; then
    config=$(mktemp /tmp/arb-openbox-XXXXXX.xml)
    sed '/<mousebind button="A-Left"/,/<\/mousebind>/d' /etc/xdg/openbox/rc.xml >"$config"
    openbox --sm-disable --config-file "$config" >/dev/null 2>&1 &
else
    openbox --sm-disable >/dev/null 2>&1 &
fi
wm=$!
"$@"
rc=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
[ -n "$config" ] && rm -f "$config"
exit "$rc"
