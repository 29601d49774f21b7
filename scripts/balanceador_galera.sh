#!/usr/bin/env bash
# A balancer in front of the three-node cluster of scripts/cluster_galera.sh:
# HAProxy from Debian, on 127.0.0.1, that hands every new session to a node
# that is Synced in a Primary component, and moves on when that node dies,
# freezes or is cut off from the others (docs/cluster.md).
#
#   scripts/balanceador_galera.sh iniciar DIR      starts it for the cluster
#                                                  of DIR (files in
#                                                  DIR/balanceador)
#   scripts/balanceador_galera.sh detener DIR      stops it
#   scripts/balanceador_galera.sh esperar DIR [N]  until N nodes (3 by
#                                                  default) are in service
#   scripts/balanceador_galera.sh estado DIR       one line per node: in
#                                                  service or not, and
#                                                  which one takes the
#                                                  sessions; 0 when three
#                                                  are in service
#
# Exit status: 0 done; 1 not done (the reason on standard error); 2 a wrong
# command line or environment.
#
# Its port: NOMINA_BALANCEADOR_PUERTO, or the cluster's base port + 12; like
# the cluster's ports it must lie outside the kernel's ephemeral range. A
# program names it in its connection string like a server
# ("127.0.0.1|usuario|clave|PUERTO|empresa|...").
#
# How sessions are spread: one node takes every new session (the first in
# service, node 1 to start with), so that programs never meet on two nodes
# at certification. When it leaves service the next session goes to the
# next node in service and stays there (a stick table): a node that comes
# back does not take the sessions back. A session already open on a node
# that leaves service is closed at once, so that its program gets the
# session's failure text instead of waiting for the read timeout.
#
# The health check asks each node, as a user with no privilege
# (nomina_chequeo, made on first start, its password in
# DIR/balanceador/chequeo.cnf, readable by root only), for
# wsrep_local_state_comment and wsrep_cluster_status: in service only when
# "Synced" and "Primary". A plain MySQL check would keep an isolated node in
# service, whose sessions all fail. Every second, two failures take a node
# out (a frozen node within 3-4 s), two successes put it back. HAProxy
# runs this same script for the check (external-check, through the wrapper
# DIR/balanceador/chequeo.sh), which is then called with HAProxy's four
# arguments and HAPROXY_SERVER_ADDR set.
set -euo pipefail

# ---- The check, as HAProxy runs it -----------------------------------------
if [ -n "${HAPROXY_SERVER_ADDR:-}" ]; then
  valores=$(timeout -k 1 3 mariadb --defaults-file="$NOMINA_CHEQUEO_CNF" \
    --protocol=TCP -h "$HAPROXY_SERVER_ADDR" -P "$HAPROXY_SERVER_PORT" \
    --connect-timeout=1 --batch --skip-column-names \
    -e "show status where Variable_name in ('wsrep_local_state_comment', 'wsrep_cluster_status')" \
    2>/dev/null) || exit 1
  grep -qx $'wsrep_local_state_comment\tSynced' <<<"$valores" &&
    grep -qx $'wsrep_cluster_status\tPrimary' <<<"$valores"
  exit
fi

orden=${1:-}
dir=${2:-}
uso() {
  echo "uso: $0 iniciar DIR | detener DIR | esperar DIR [N] | estado DIR" >&2
  exit 2
}
falla() {
  echo "balanceador_galera: $*" >&2
  exit 1
}
[ -n "$orden" ] && [ -n "$dir" ] || uso
dir=$(realpath -m -- "$dir")
b=$dir/balanceador
guion=$(realpath -- "$0")

[ -f "$dir/puerto_base" ] || falla "$dir no es el directorio de un cluster (scripts/cluster_galera.sh)"
base=$(cat "$dir/puerto_base")
if [ -f "$b/puerto" ]; then
  puerto=$(cat "$b/puerto")
else
  puerto=${NOMINA_BALANCEADOR_PUERTO:-$((base + 12))}
fi

comprobar_puerto() {
  [[ "$puerto" =~ ^[0-9]+$ ]] && [ "$puerto" -ge 1024 ] && [ "$puerto" -le 65535 ] ||
    { echo "balanceador_galera: puerto no valido: $puerto" >&2; exit 2; }
  local desde hasta
  read -r desde hasta </proc/sys/net/ipv4/ip_local_port_range
  if [ "$puerto" -ge "$desde" ] && [ "$puerto" -le "$hasta" ]; then
    echo "balanceador_galera: el puerto $puerto cae en el rango efimero del nucleo ($desde-$hasta, /proc/sys/net/ipv4/ip_local_port_range)" >&2
    exit 2
  fi
}

pid() { cat "$b/haproxy.pid" 2>/dev/null || true; }
corre() {
  local p
  p=$(pid)
  [ -n "$p" ] && kill -0 "$p" 2>/dev/null &&
    tr '\0' ' ' <"/proc/$p/cmdline" 2>/dev/null | grep -qF -- "$b/haproxy.cfg"
}

admin() { socat -t 2 - "UNIX-CONNECT:$b/admin.sock" 2>/dev/null; }

# "nodoN ESTADO SESIONES CHEQUEO" for each server: HAProxy's state (UP,
# DOWN, UP_1/2 on its way down...), the sessions open on it, and the last
# check's result (PROCOK once one passed).
servidores() {
  echo "show stat" | admin |
    awk -F, '$1 == "galera" && $2 ~ /^nodo/ {gsub(/ /, "_", $18); print $2, $18, $5, $37}'
}

# The node that takes the next session: the one the stick table names while
# it is in service, otherwise the first node in service.
elegido() {
  local id estados
  estados=$(servidores)
  id=$(echo "show table galera" | admin | grep -o 'server_id=[0-9]*' | head -n 1 | cut -d= -f2 || true)
  if [ -n "$id" ] && grep -q "^nodo$id UP " <<<"$estados"; then
    echo "nodo$id"
  else
    awk '$2 == "UP" {print $1; exit}' <<<"$estados"
  fi
}

# Makes (or gives a new password to) the check user through a node of the
# cluster that is Primary.
usuario_chequeo() {
  local clave n
  clave=$(head -c 18 /dev/urandom | base64 | tr -d '/+=' | head -c 24)
  for n in 1 2 3; do
    if timeout -k 1 10 mariadb --no-defaults --connect-timeout=3 \
        --socket="$dir/nodo$n/mariadbd.sock" -u root 2>/dev/null <<SQL; then
CREATE USER IF NOT EXISTS 'nomina_chequeo'@'127.0.0.1' IDENTIFIED BY '$clave';
ALTER USER 'nomina_chequeo'@'127.0.0.1' IDENTIFIED BY '$clave';
SQL
      (umask 077 && printf '[client]\nuser=nomina_chequeo\npassword=%s\n' "$clave" >"$b/chequeo.cnf")
      return 0
    fi
  done
  return 1
}

configurar() {
  local n
  # HAProxy hands a check only its own variables: this wrapper adds the
  # check user's file and runs this script.
  printf '#!/bin/sh\nNOMINA_CHEQUEO_CNF=%q exec %q "$@"\n' "$b/chequeo.cnf" "$guion" >"$b/chequeo.sh"
  chmod 700 "$b/chequeo.sh"
  {
    cat <<EOF
# Written by scripts/balanceador_galera.sh; see that script and
# docs/cluster.md.
global
  external-check
  insecure-fork-wanted
  stats socket $b/admin.sock mode 600 level admin
  log stdout format raw local0 info

defaults
  mode tcp
  log global
  option tcplog
  # A program's session may stay open while it works (payslips, mail).
  timeout client 8h
  timeout server 8h
  timeout connect 2s
  timeout check 2s
  # A node that refuses the connection (its server is gone): the session is
  # tried again on the next node, before it reaches the program.
  retries 2
  option redispatch 1

listen galera
  bind 127.0.0.1:$puerto
  balance first
  stick-table type ip size 1
  stick on dst
  option external-check
  external-check path "/usr/bin:/bin"
  external-check command $b/chequeo.sh
  default-server inter 1s fall 2 rise 2 on-marked-down shutdown-sessions
EOF
    for n in 1 2 3; do
      echo "  server nodo$n 127.0.0.1:$((base + n - 1)) id $n check"
    done
  } >"$b/haproxy.cfg"
}

detener() {
  local p
  p=$(pid)
  if corre; then
    kill -TERM "$p" 2>/dev/null || true
    for _ in $(seq 1 50); do
      kill -0 "$p" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL -- "-$p" 2>/dev/null || true
  fi
  rm -f "$b/haproxy.pid" "$b/admin.sock"
}

# Until N servers are UP, or 30 s.
esperar() {
  local quiero=${1:-3}
  for _ in $(seq 1 300); do
    corre || falla "HAProxy termino: $(tail -n 5 "$b/haproxy.log" 2>/dev/null)"
    [ "$(servidores | awk '$2 == "UP" && $4 == "PROCOK"' | wc -l)" -ge "$quiero" ] && return 0
    sleep 0.1
  done
  servidores >&2 || true
  falla "no hay $quiero nodos en servicio"
}

case "$orden" in
  iniciar)
    comprobar_puerto
    mkdir -p "$b"
    if corre; then
      echo "balanceador_galera: ya corre en 127.0.0.1:$puerto"
      exit 0
    fi
    if ss -Htln "sport = :$puerto" 2>/dev/null | grep -q .; then
      falla "el puerto $puerto ya esta ocupado: $(ss -Htlnp "sport = :$puerto" | grep -o 'users:.*')"
    fi
    echo "$puerto" >"$b/puerto"
    usuario_chequeo || falla "ningun nodo del cluster de $dir acepta al usuario del chequeo"
    configurar
    haproxy -c -q -f "$b/haproxy.cfg" || falla "configuracion no valida: $b/haproxy.cfg"
    # A session of its own: its checks (processes it forks) go with it.
    setsid haproxy -db -f "$b/haproxy.cfg" </dev/null >>"$b/haproxy.log" 2>&1 &
    echo $! >"$b/haproxy.pid"
    esperar 1
    echo "balanceador_galera: 127.0.0.1:$puerto delante de 127.0.0.1:$base-$((base + 2))"
    ;;
  detener)
    detener
    ;;
  esperar)
    esperar "${3:-3}"
    ;;
  estado)
    corre || { echo "balanceador_galera: detenido"; exit 1; }
    activo=$(elegido)
    arriba=0
    while read -r nombre estado sesiones _; do
      marca=""
      [ "$nombre" = "$activo" ] && marca=" (recibe las sesiones)"
      echo "$nombre $estado sesiones=$sesiones$marca"
      [ "$estado" = UP ] && arriba=$((arriba + 1))
    done < <(servidores)
    [ "$arriba" = 3 ]
    ;;
  *) uso ;;
esac
