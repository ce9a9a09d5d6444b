#!/bin/sh
# Records its own id and its session in $1, then waits to be killed.
echo "$$" > "$1.tmp" && mv "$1.tmp" "$1"
exec sleep 30
