#!/bin/sh
# Runs a test program in a network namespace of its own with only its
# loopback up, when it runs as root: the tunnel helper it starts then loads
# its firewall rules there, and they touch nothing else on the machine. As
# root without a namespace it refuses to run rather than redirect the
# machine's traffic; as another user the helper cannot load rules at all, and
# the program runs as it is. Inside the namespace VELQOR_PRIVATE_NETNS is 1.
if [ "$(id -u)" -ne 0 ]; then
  exec "$@"
fi
if ! unshare --net true 2>/dev/null; then
  echo "in-private-netns: cannot make a network namespace (unshare --net) as root" >&2
  exit 1
fi
VELQOR_PRIVATE_NETNS=1 exec unshare --net sh -c 'ip link set lo up && exec "$@"' in-private-netns "$@"
