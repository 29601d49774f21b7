#!/usr/bin/env bash
# A three-node Galera cluster of MariaDB servers on 127.0.0.1, for the
# cluster tests and benchmarks, run as an operator would run one
# (docs/cluster.md tells the whole story).
#
#   scripts/cluster_galera.sh iniciar DIR          starts the cluster: a new
#                                                  one when DIR holds none,
#                                                  otherwise the one in DIR
#                                                  with its data
#   scripts/cluster_galera.sh detener DIR          stops every node, keeping
#                                                  the data
#   scripts/cluster_galera.sh eliminar DIR         stops every node (and the
#                                                  balancer of DIR) and
#                                                  removes DIR
#   scripts/cluster_galera.sh detener_nodo DIR N   stops node N alone (1 to 3)
#   scripts/cluster_galera.sh iniciar_nodo DIR N   node N rejoins the running
#                                                  cluster
#   scripts/cluster_galera.sh esperar DIR N        until node N is Synced in
#                                                  the others' view of 3
#                                                  nodes
#   scripts/cluster_galera.sh estado DIR           one line per node; 0 only
#                                                  when all three are Synced
#                                                  in a Primary cluster of 3
#   scripts/cluster_galera.sh configurar DIR       only writes the nodes'
#                                                  configuration (for a
#                                                  restore, see
#                                                  scripts/respaldo_galera.sh)
#
# Exit status: 0 done; 1 the cluster or a node did not do what was asked (the
# reason on standard error); 2 a wrong command line or environment.
#
# From the environment (never the command line, so that the password does
# not show in the process list), when a new cluster is made:
#   NOMINA_CLUSTER_PUERTO    base port: node N listens for clients on
#                            base + N - 1 (N = 1, 2, 3); group communication,
#                            incremental and full state transfer use base + 3
#                            to base + 11. Every one of them must lie outside
#                            the kernel's ephemeral range
#                            (/proc/sys/net/ipv4/ip_local_port_range), where
#                            an outgoing connection may take it at any time.
#   NOMINA_TEST_DB_USER      administrator created with every privilege
#   NOMINA_TEST_DB_PASSWORD  its password
# An existing cluster keeps the ports it was made with (DIR/puerto_base).
#
# Each node has its own data directory, configuration file, socket and log
# under DIR/nodoN, and runs in a session of its own (setsid), so that the
# state transfer helpers it starts (socat, mariabackup) belong to that
# session and go with it. Every start first recovers the node's
# position from its own data (mariadbd --wsrep-recover, as the server's
# galera_recovery does) and gives it to the server (--wsrep_start_position):
# a node that crashed rejoins by incremental transfer (IST) of what it
# missed, and a node that is behind is never taken for an up-to-date one.
# When no node runs, the cluster starts from the most advanced node only
# (highest recovered seqno), which is marked safe to bootstrap; the others
# join it. A new cluster's node 1 is made and bootstraps; nodes 2 and 3
# start from a copy of its data. A node that has lost its data receives a
# full copy through mariabackup (the SST method that works when the servers
# run as root). Each cluster's name is nomina_<base port>, so that nodes of
# two clusters on one machine never join each other. Every node runs with
# innodb_strict_mode=OFF, as the suite's servers do, the settings Galera
# needs (row-based binary log format, InnoDB, interleaved auto-increment
# locks), its binary log on (for a restore to a point in time) and a gcache
# that survives restarts.
set -euo pipefail

orden=${1:-}
dir=${2:-}
nodo=${3:-}
guiones=$(cd "$(dirname "$0")" && pwd)

uso() {
  echo "uso: $0 iniciar DIR | detener DIR | eliminar DIR | detener_nodo DIR N | iniciar_nodo DIR N | esperar DIR N | estado DIR | configurar DIR" >&2
  exit 2
}
falla() {
  echo "cluster_galera: $*" >&2
  exit 1
}
[ -n "$orden" ] && [ -n "$dir" ] || uso
case "$orden" in
  detener_nodo | iniciar_nodo | esperar)
    case "$nodo" in 1 | 2 | 3) ;; *) uso ;; esac
    ;;
esac
dir=$(realpath -m -- "$dir")
# The node a joiner should take its state from (none: Galera chooses).
donante=""

es_cluster() { [ -f "$dir/puerto_base" ] && [ -f "$dir/nodo1/my.cnf" ]; }

# ---- Ports -----------------------------------------------------------------

# The base port: the one the cluster in DIR was made with, or, for a new
# cluster, NOMINA_CLUSTER_PUERTO.
if [ -f "$dir/puerto_base" ]; then
  base=$(cat "$dir/puerto_base")
else
  base=${NOMINA_CLUSTER_PUERTO:-}
fi
puerto_cliente() { echo $((base + $1 - 1)); }
puerto_grupo() { echo $((base + 2 + $1)); }
puerto_ist() { echo $((base + 5 + $1)); }
puerto_sst() { echo $((base + 8 + $1)); }

# Every port of the cluster is a number outside the kernel's ephemeral range,
# read now (not assumed): a port inside it can be taken by any outgoing
# connection, and the node that needs it then fails to start or to receive
# its state ("Address already in use").
comprobar_puertos() {
  [[ "$base" =~ ^[0-9]+$ ]] || { echo "cluster_galera: falta la variable NOMINA_CLUSTER_PUERTO (o no es un numero)" >&2; exit 2; }
  local desde hasta
  read -r desde hasta </proc/sys/net/ipv4/ip_local_port_range
  if [ "$base" -lt 1024 ] || [ $((base + 11)) -gt 65535 ]; then
    echo "cluster_galera: los puertos $base-$((base + 11)) no son validos" >&2
    exit 2
  fi
  if [ $((base + 11)) -ge "$desde" ] && [ "$base" -le "$hasta" ]; then
    echo "cluster_galera: los puertos $base-$((base + 11)) caen en el rango efimero del nucleo ($desde-$hasta, /proc/sys/net/ipv4/ip_local_port_range); elija un puerto base fuera de el" >&2
    exit 2
  fi
}

# "PORT STATE (process)" for each port of node N that a socket already
# holds: something listening on it, or a connection whose local end it is (a
# client's outgoing connection takes its local port from the ephemeral
# range). A socket on its way out (TIME-WAIT, FIN-WAIT, LAST-ACK: what a node
# that just stopped leaves) does not count: the node's servers bind with
# SO_REUSEADDR.
puertos_ocupados() {
  local n=$1 p
  for p in $(puerto_cliente "$n") $(puerto_grupo "$n") $(puerto_ist "$n") $(puerto_sst "$n"); do
    ss -Htanp state listening state established state syn-sent state syn-recv \
      state close-wait "sport = :$p" 2>/dev/null |
      awk -v p="$p" '{u = ""; for (i = 6; i <= NF; i++) u = u " " $i; print p, $1, $5 u}'
  done
}

direccion_cluster() {
  echo "gcomm://127.0.0.1:$(puerto_grupo 1),127.0.0.1:$(puerto_grupo 2),127.0.0.1:$(puerto_grupo 3)"
}

# ---- Talking to a node -----------------------------------------------------

# The root account of each node is reached through its socket (the server
# runs as root, so unix_socket authentication lets root in). A node that
# does not answer (stopped with SIGSTOP, stalled) fails the call within a
# few seconds instead of holding it.
raiz() {
  local n=$1
  shift
  timeout -k 1 10 mariadb --no-defaults --connect-timeout=3 \
    --socket="$dir/nodo$n/mariadbd.sock" -u root "$@"
}

estado_wsrep() {
  raiz "$1" --batch --skip-column-names \
    -e "show status like '$2'" 2>/dev/null | awk '{print $2}'
}

# ---- Configuration ---------------------------------------------------------

configurar() {
  local n=$1 d=$dir/nodo$1
  mkdir -p "$d/temporales"
  cat >"$d/my.cnf" <<EOF
[mysqld]
user=root
datadir=$d/datos
socket=$d/mariadbd.sock
pid-file=$d/mariadbd.pid
log-error=$d/error.log
tmpdir=$d/temporales
bind-address=127.0.0.1
port=$(puerto_cliente "$n")
innodb_strict_mode=OFF
innodb_buffer_pool_size=64M
innodb_log_file_size=16M
max_connections=200
binlog_format=ROW
default_storage_engine=InnoDB
innodb_autoinc_lock_mode=2
# The binary log of every write the node applied, its own and the others'
# (log_slave_updates), kept a week: a restored backup is brought forward to a
# point in time from it (scripts/respaldo_galera.sh).
server_id=$n
log_bin=binlog
log_slave_updates=ON
binlog_expire_logs_seconds=604800
wsrep_on=ON
wsrep_provider=/usr/lib/galera/libgalera_smm.so
wsrep_cluster_name=nomina_$base
wsrep_cluster_address=$(direccion_cluster)
wsrep_node_name=nodo$n
wsrep_node_address=127.0.0.1:$(puerto_grupo "$n")
# gcache.recover: the write-set cache survives a restart, even after a crash,
# so that this node can still send a rejoining node what it missed (IST)
# instead of a full copy.
wsrep_provider_options="gmcast.listen_addr=tcp://127.0.0.1:$(puerto_grupo "$n");ist.recv_addr=127.0.0.1:$(puerto_ist "$n");gcache.size=64M;gcache.recover=yes"
wsrep_sst_method=mariabackup
wsrep_sst_receive_address=127.0.0.1:$(puerto_sst "$n")
wsrep_sst_auth=root:
# A program reads what another program wrote a moment before, perhaps
# through another node: reads wait until this node has applied every write
# the cluster had committed when they began.
wsrep_sync_wait=1
# The transfer helper (socat) listens on, and connects from, 127.0.0.1 only;
# the transfer script keeps its old logs in the node's directory, not in
# /tmp/sst_log_archive.
[sst]
sockopt=bind=127.0.0.1
sst-log-archive-dir=$d/sst_registros
EOF
}

configurar_todo() {
  comprobar_puertos
  mkdir -p "$dir"
  for n in 1 2 3; do configurar "$n"; done
  echo "$base" >"$dir/puerto_base"
}

# ---- Processes -------------------------------------------------------------

pid_nodo() {
  local f=$dir/nodo$1/lanzado.pid
  [ -f "$f" ] && cat "$f" 2>/dev/null || true
}

# The node's server runs: its process exists and is the mariadbd of this
# node (a pid file can outlive its process and its number be reused).
corre() {
  local pid
  pid=$(pid_nodo "$1")
  [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null &&
    tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -qF -- "$dir/nodo$1/my.cnf"
}

# Kills what is left of node N's last session once its server is gone: a
# state transfer helper (the wsrep_sst_mariabackup script, socat,
# mariabackup, mbstream) that would otherwise hold the transfer port for up
# to 300 s and make the next start fail. The server's own clean-up kills its
# process group only, and `timeout`, which runs the joiner's socat, puts it
# in a group of its own; they all stay in the server's session. Only a
# session that still shows this node's directory or transfer port is
# killed.
limpiar_restos() {
  local n=$1 g p suyo="" args
  g=$(pid_nodo "$n")
  [ -n "$g" ] || return 0
  corre "$n" && return 0
  for p in $(pgrep -s "$g" 2>/dev/null || true); do
    args=$(tr '\0' ' ' <"/proc/$p/cmdline" 2>/dev/null || true)
    case "$args" in
      *"$dir/nodo$n/"* | *":$(puerto_sst "$n"),"* | *":$(puerto_sst "$n") "*) suyo=1 ;;
    esac
  done
  [ -n "$suyo" ] || return 0
  for _ in $(seq 1 50); do
    p=$(pgrep -s "$g" 2>/dev/null || true)
    [ -n "$p" ] || return 0
    # shellcheck disable=SC2086
    kill -KILL $p 2>/dev/null || true
    sleep 0.1
  done
}

# Starts node N's server in a session of its own, with the extra options.
arrancar() {
  local n=$1 d=$dir/nodo$1
  shift
  limpiar_restos "$n"
  local ocupados
  ocupados=$(puertos_ocupados "$n")
  if [ -n "$ocupados" ]; then
    echo "cluster_galera: el nodo $n no puede arrancar, puertos ocupados (puerto, estado, otro extremo, proceso):" >&2
    echo "$ocupados" >&2
    return 1
  fi
  # Where this start's lines begin in the error log, to tell afterwards how
  # the node caught up.
  stat -c %s "$d/error.log" 2>/dev/null >"$d/log_desde" || echo 0 >"$d/log_desde"
  setsid mariadbd --defaults-file="$d/my.cnf" "$@" </dev/null >/dev/null 2>&1 &
  echo $! >"$d/lanzado.pid"
}

# The node's position recovered from its own data, "uuid:seqno" (seqno -1
# when it has none), or nothing when the server could not tell.
recuperar() {
  local n=$1 d=$dir/nodo$1
  [ -d "$d/datos/mysql" ] || { echo ""; return 0; }
  if ! mariadbd --defaults-file="$d/my.cnf" --wsrep-recover \
      --log-error="$d/recuperacion.log" </dev/null >/dev/null 2>&1; then
    echo "cluster_galera: el nodo $n no pudo recuperar su posicion:" >&2
    tail -n 20 "$d/recuperacion.log" >&2 || true
    echo ""
    return 0
  fi
  grep -a 'WSREP: Recovered position:' "$d/recuperacion.log" | tail -n 1 |
    sed 's/.*Recovered position: *//'
}

seqno() { local p=${1:-}; [ -n "$p" ] && echo "${p##*:}" || echo -1; }
uuid() { local p=${1:-}; echo "${p%%:*}"; }

# What node N's error log got since its last start.
registro_del_arranque() {
  local d=$dir/nodo$1 desde
  desde=$(cat "$d/log_desde" 2>/dev/null || echo 0)
  tail -c +$((desde + 1)) "$d/error.log" 2>/dev/null || true
}

# How the node caught up in its last start, from its error log.
transferencia() {
  local lineas
  lineas=$(registro_del_arranque "$1")
  if grep -q 'mariabackup SST completed on joiner' <<<"$lineas"; then
    echo "copia completa (SST)"
  elif grep -q 'mariabackup IST completed on joiner\|WSREP: IST received' <<<"$lineas"; then
    echo "transferencia incremental (IST)"
  else
    echo "sin transferencia"
  fi
}

# Node N is Synced in a view of TAMANO nodes that every other running node
# that answers shares (the same wsrep_cluster_conf_id): a node that goes on
# after a freeze still reports the old view for a moment, as if nothing had
# happened, until it finds out that the others dropped it.
en_la_vista() {
  local n=$1 tamano=$2 vista otra m
  [ "$(estado_wsrep "$n" wsrep_local_state_comment)" = "Synced" ] &&
    [ "$(estado_wsrep "$n" wsrep_cluster_size)" = "$tamano" ] || return 1
  vista=$(estado_wsrep "$n" wsrep_cluster_conf_id)
  for m in 1 2 3; do
    [ "$m" = "$n" ] && continue
    corre "$m" || continue
    otra=$(estado_wsrep "$m" wsrep_cluster_conf_id)
    [ -z "$otra" ] || [ "$otra" = "$vista" ] || return 1
  done
}

# The node's server gave up its state transfer but stays up, out of the
# cluster, until it is restarted (Galera's "node restart required", for
# instance when its donor had only just joined itself and lacked the last
# events), or it is aborting for want of a donor.
transferencia_perdida() {
  grep -q 'node restart required\|Will never receive state' \
    <<<"$(registro_del_arranque "$1")"
}

# Until node N answers, is Synced and shares a view of TAMANO nodes (3 by
# default) with the others, or 120 s; 1 when it did not, 3 when its
# transfer failed and the server was stopped for a new start. A node whose
# server ended leaves no helper behind.
esperar() {
  local n=$1 tamano=${2:-3} d=$dir/nodo$1 i
  for i in $(seq 1 1200); do
    en_la_vista "$n" "$tamano" && return 0
    if [ $((i % 10)) = 0 ] && transferencia_perdida "$n"; then
      grep -h 'node restart required\|Will never receive state' "$d/error.log" | tail -n 1 >&2
      detener_nodo "$n"
      return 3
    fi
    if ! corre "$n"; then
      tail -n 40 "$d/error.log" >&2 || true
      limpiar_restos "$n"
      echo "cluster_galera: el nodo $n termino al arrancar" >&2
      return 1
    fi
    sleep 0.1
  done
  tail -n 40 "$d/error.log" >&2 || true
  echo "cluster_galera: el nodo $n no llego a Synced con $tamano nodos" >&2
  return 1
}

detener_nodo() {
  local n=$1 pid
  pid=$(pid_nodo "$n")
  if corre "$n"; then
    kill -TERM "$pid" 2>/dev/null || true
    # A node stopped with SIGSTOP takes the TERM once it goes on.
    kill -CONT "$pid" 2>/dev/null || true
    for _ in $(seq 1 600); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    for _ in $(seq 1 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
  fi
  limpiar_restos "$n"
}

# Nodes 3 and 2 together, then node 1, which is then the node safe to
# bootstrap from.
detener_todos() {
  detener_nodo 3 &
  detener_nodo 2 &
  wait
  detener_nodo 1
}

# Node N joins the running cluster at its recovered position (by incremental
# transfer when the donor still holds what it missed, otherwise by a full
# copy; without data, by a full copy) and is waited for until it is Synced in
# a cluster of TAMANO nodes.
unir() {
  local n=$1 tamano=$2 posicion=${3-unset} inicio intento r opciones
  inicio=$(date +%s%N)
  [ "$posicion" = unset ] && posicion=$(recuperar "$n")
  for intento in 1 2; do
    # The last primary view this node saw, kept for an automatic re-forming
    # of the cluster (pc.recovery): a node joining a running cluster needs
    # none, and with it the node spends seconds trying to restore that view.
    rm -f "$dir/nodo$n/datos/gvwstate.dat"
    opciones=()
    [ "$(seqno "$posicion")" -ge 0 ] && opciones+=(--wsrep_start_position="$posicion")
    # The donor: the node that was running before, if it can (a trailing
    # comma lets Galera pick another); not a node that has only just joined.
    [ -n "$donante" ] && opciones+=(--wsrep_sst_donor="nodo$donante,")
    arrancar "$n" "${opciones[@]}" || return 1
    r=0
    esperar "$n" "$tamano" || r=$?
    [ "$r" = 0 ] && break
    [ "$r" = 3 ] && [ "$intento" = 1 ] || return 1
    echo "cluster_galera: el nodo $n arranca otra vez" >&2
    posicion=$(recuperar "$n")
  done
  local ms=$((($(date +%s%N) - inicio) / 1000000))
  echo "cluster_galera: nodo $n Synced en $((ms / 1000)).$((ms % 1000 / 100)) s ($(transferencia "$n"))"
}

# The first running node that is in a Primary component (nothing when
# none is).
primario() {
  local n
  for n in 1 2 3; do
    if corre "$n" && [ "$(estado_wsrep "$n" wsrep_cluster_status)" = Primary ]; then
      echo "$n"
      return 0
    fi
  done
}
hay_primario() { [ -n "$(primario)" ]; }

# ---- The cluster -----------------------------------------------------------

nuevo() {
  configurar_todo
  # A cluster half made is of no use: whatever started is stopped again.
  # shellcheck disable=SC2154
  trap 'r=$?; if [ $r -ne 0 ]; then for n in 3 2 1; do detener_nodo "$n"; done; fi' EXIT
  for v in NOMINA_TEST_DB_USER NOMINA_TEST_DB_PASSWORD; do
    [ -n "${!v+x}" ] || { echo "cluster_galera: falta la variable $v" >&2; exit 2; }
  done
  if ! mariadb-install-db --defaults-file="$dir/nodo1/my.cnf" --user=root \
       --auth-root-authentication-method=socket --skip-test-db --skip-log-bin \
       >"$dir/instalacion.log" 2>&1; then
    cat "$dir/instalacion.log" >&2
    exit 1
  fi
  arrancar 1 --wsrep-new-cluster
  esperar 1 1
  usuario_sql=${NOMINA_TEST_DB_USER//\'/\'\'}
  clave_sql=${NOMINA_TEST_DB_PASSWORD//\\/\\\\}
  clave_sql=${clave_sql//\'/\'\'}
  raiz 1 <<SQL
CREATE USER '$usuario_sql'@'127.0.0.1' IDENTIFIED BY '$clave_sql';
CREATE USER '$usuario_sql'@'localhost' IDENTIFIED BY '$clave_sql';
GRANT ALL PRIVILEGES ON *.* TO '$usuario_sql'@'127.0.0.1' WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON *.* TO '$usuario_sql'@'localhost' WITH GRANT OPTION;
SQL
  # Nodes 2 and 3 start from a copy of node 1's data stopped cleanly, at the
  # same position: they join without a state transfer, holding what a full
  # copy (SST) would have given them, in a fraction of its time (the
  # mariabackup method waits 10 s before it sends anything). The copy leaves
  # out what belongs to node 1 alone: its write-set cache, its last view, its
  # binary log.
  detener_nodo 1
  local n f
  for n in 2 3; do
    mkdir -p "$dir/nodo$n/datos"
    for f in "$dir/nodo1/datos"/*; do
      case "${f##*/}" in
        galera.cache | gvwstate.dat | binlog.* | ibtmp1) continue ;;
      esac
      cp -a "$f" "$dir/nodo$n/datos/"
    done
    sed -i 's/^safe_to_bootstrap:.*/safe_to_bootstrap: 0/' "$dir/nodo$n/datos/grastate.dat"
  done
  reanudar
  trap - EXIT
}

# The cluster of DIR with its data. When some node runs in a Primary
# component, the others join it. Otherwise every running node is stopped
# (a survivor without quorum refuses work anyway), each node's position is
# recovered, and the most advanced node starts the cluster; the others join
# it at their positions.
reanudar() {
  local n faltan=() pos=()
  if hay_primario; then
    for n in 1 2 3; do corre "$n" || faltan+=("$n"); done
  else
    for n in 1 2 3; do detener_nodo "$n" & done
    wait
    for n in 1 2 3; do recuperar "$n" >"$dir/nodo$n/posicion" & done
    wait
    # The highest seqno; on a tie the node that its own state file says is
    # safe to bootstrap (the last one stopped cleanly), then the lowest
    # number.
    local elegido="" mejor=-1 clave_mejor=-1 uuid_elegido="" s clave
    for n in 1 2 3; do
      pos[n]=$(cat "$dir/nodo$n/posicion")
      s=$(seqno "${pos[n]}")
      echo "cluster_galera: nodo $n en la posicion ${pos[n]:-(desconocida)}"
      [ "$s" -ge 0 ] || continue
      clave=$((s * 2))
      grep -q '^safe_to_bootstrap: *1' "$dir/nodo$n/datos/grastate.dat" 2>/dev/null &&
        clave=$((clave + 1))
      if [ "$clave" -gt "$clave_mejor" ]; then
        elegido=$n
        mejor=$s
        clave_mejor=$clave
      fi
    done
    [ -n "$elegido" ] && [ "$mejor" -ge 0 ] ||
      falla "ningun nodo de $dir tiene una posicion recuperable; no se arranca (restaure un respaldo)"
    uuid_elegido=$(uuid "${pos[elegido]}")
    for n in 1 2 3; do
      if [ "$(seqno "${pos[n]}")" -ge 0 ] && [ "$(uuid "${pos[n]}")" != "$uuid_elegido" ]; then
        falla "el nodo $n es de otro cluster (${pos[n]}) que el nodo $elegido (${pos[elegido]}); no se arranca"
      fi
    done
    echo "cluster_galera: arranca desde el nodo $elegido, el mas avanzado (seqno $mejor)"
    sed -i 's/^safe_to_bootstrap:.*/safe_to_bootstrap: 1/' "$dir/nodo$elegido/datos/grastate.dat"
    arrancar "$elegido" --wsrep-new-cluster --wsrep_start_position="${pos[elegido]}"
    esperar "$elegido" 1
    for n in 1 2 3; do [ "$n" = "$elegido" ] || faltan+=("$n"); done
  fi
  # The joiners overlap, each started once the one before is a member of the
  # group: two nodes that open their group connections at the same moment
  # spend seconds settling who connects to whom, and a joiner's recovery and
  # transfer need not wait for the one before to finish.
  local referencia
  referencia=$(primario)
  donante=$referencia
  local pids=() ok=0 antes
  for n in "${faltan[@]}"; do
    antes=$(estado_wsrep "$referencia" wsrep_cluster_size)
    if [ -n "${pos[n]+x}" ]; then
      unir "$n" 3 "${pos[n]}" &
    else
      unir "$n" 3 &
    fi
    pids+=($!)
    for _ in $(seq 1 150); do
      [ "$(estado_wsrep "$referencia" wsrep_cluster_size)" -gt "${antes:-0}" ] 2>/dev/null && break
      kill -0 "${pids[-1]}" 2>/dev/null || break
      sleep 0.1
    done
  done
  for p in "${pids[@]}"; do wait "$p" || ok=1; done
  [ "$ok" = 0 ] || exit 1
  for n in 1 2 3; do esperar "$n" || exit 1; done
}

# One line per node and 0 when the cluster is three Synced nodes of a
# Primary component; 1 otherwise.
estado() {
  local n bien=0 vistas=()
  for n in 1 2 3; do
    local linea
    linea="nodo$n 127.0.0.1:$(puerto_cliente "$n")"
    if ! corre "$n"; then
      echo "$linea detenido"
      bien=1
      continue
    fi
    local valores
    valores=$(raiz "$n" --batch --skip-column-names -e "show status where Variable_name in ('wsrep_local_state_comment', 'wsrep_cluster_size', 'wsrep_cluster_status', 'wsrep_cluster_conf_id', 'wsrep_flow_control_paused', 'wsrep_local_recv_queue', 'wsrep_ready')" 2>/dev/null || true)
    if [ -z "$valores" ]; then
      echo "$linea no responde (proceso $(pid_nodo "$n"): detenido con SIGSTOP, bloqueado o arrancando)"
      bien=1
      continue
    fi
    v() { awk -v k="$1" '$1 == k {print $2}' <<<"$valores"; }
    local estado tamano cluster pausa cola listo vista
    estado=$(v wsrep_local_state_comment)
    vista=$(v wsrep_cluster_conf_id)
    vistas+=("$vista")
    tamano=$(v wsrep_cluster_size)
    cluster=$(v wsrep_cluster_status)
    pausa=$(v wsrep_flow_control_paused)
    cola=$(v wsrep_local_recv_queue)
    listo=$(v wsrep_ready)
    echo "$linea estado=$estado cluster=$cluster tamano=$tamano vista=$vista listo=$listo pausa_control_flujo=$pausa cola_recepcion=$cola"
    [ "$estado" = Synced ] && [ "$cluster" = Primary ] && [ "$tamano" = 3 ] || bien=1
  done
  # Three nodes that each think all is well, but not in the same view: one
  # of them has just gone on after a freeze and has not yet found out.
  if [ "$bien" = 0 ] && [ "$(printf '%s\n' "${vistas[@]}" | sort -u | wc -l)" != 1 ]; then
    echo "vistas distintas (${vistas[*]}): un nodo aun no sabe que los otros lo dejaron"
    bien=1
  fi
  return $bien
}

case "$orden" in
  iniciar)
    if es_cluster; then
      comprobar_puertos
      reanudar
    elif [ -e "$dir" ] && [ -n "$(ls -A "$dir")" ]; then
      falla "$dir existe y no es el directorio de un cluster; no se toca"
    else
      nuevo
    fi
    echo "cluster_galera: tres nodos Synced en 127.0.0.1:$(puerto_cliente 1)-$(puerto_cliente 3)"
    ;;
  configurar)
    if es_cluster; then falla "$dir ya tiene un cluster"; fi
    configurar_todo
    ;;
  detener)
    es_cluster || falla "$dir no es el directorio de un cluster"
    detener_todos
    ;;
  eliminar)
    if [ -e "$dir" ] && ! es_cluster && [ -n "$(ls -A "$dir")" ]; then
      falla "$dir no es el directorio de un cluster; no se borra"
    fi
    if es_cluster; then
      if [ -d "$dir/balanceador" ]; then
        "$guiones/balanceador_galera.sh" detener "$dir" || true
      fi
      detener_todos
    fi
    rm -rf -- "$dir"
    ;;
  detener_nodo)
    es_cluster || falla "$dir no es el directorio de un cluster"
    detener_nodo "$nodo"
    ;;
  iniciar_nodo)
    es_cluster || falla "$dir no es el directorio de un cluster"
    comprobar_puertos
    if corre "$nodo"; then
      esperar "$nodo" || exit 1
    else
      hay_primario || falla "ningun otro nodo de $dir forma un cluster primario: use 'iniciar $dir'"
      vivos=1
      for n in 1 2 3; do [ "$n" = "$nodo" ] || ! corre "$n" || vivos=$((vivos + 1)); done
      unir "$nodo" "$vivos" || exit 1
    fi
    ;;
  esperar)
    esperar "$nodo" || exit 1
    ;;
  estado)
    es_cluster || falla "$dir no es el directorio de un cluster"
    estado
    ;;
  *) uso ;;
esac
