#!/usr/bin/env python3
"""Prints the first of COUNT consecutive ports of 127.0.0.1 that are free
now, in [FIRST, LAST) and outside the kernel's ephemeral range (read from
/proc/sys/net/ipv4/ip_local_port_range, where any outgoing connection may
take a port at any moment). The search starts at START (FIRST by default),
on a multiple of COUNT from FIRST, and wraps round to FIRST. Prints nothing
and exits 1 when there are none.

    scripts/puertos_libres.py COUNT FIRST LAST [START]
"""
import socket
import sys


def efimeros():
    try:
        with open("/proc/sys/net/ipv4/ip_local_port_range") as f:
            desde, hasta = map(int, f.read().split())
        return desde, hasta
    except OSError:
        return 32768, 60999


def libre(puerto):
    s = socket.socket()
    try:
        s.bind(("127.0.0.1", puerto))
        return True
    except OSError:
        return False
    finally:
        s.close()


def main():
    cuantos, desde, hasta = map(int, sys.argv[1:4])
    inicio = int(sys.argv[4]) if len(sys.argv) > 4 else desde
    efimero_desde, efimero_hasta = efimeros()
    for base in [*range(inicio, hasta - cuantos + 1, cuantos),
                 *range(desde, inicio, cuantos)]:
        if base <= efimero_hasta and base + cuantos - 1 >= efimero_desde:
            continue
        if all(libre(base + k) for k in range(cuantos)):
            print(base)
            return 0
    return 1


if __name__ == "__main__":
    sys.exit(main())
