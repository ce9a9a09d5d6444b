#!/bin/sh
# Starts a child that outlives nothing on its own, records both ids in $1,
# says so, and hangs: a run of it must be ended by a kill of its whole group.
sleep 30 &
echo "$$ $!" > "$1.tmp" && mv "$1.tmp" "$1"
echo started
sleep 30
