#!/usr/bin/env bash
# Backups of the cluster of scripts/cluster_galera.sh and their restore into
# a new cluster (docs/cluster.md).
#
#   scripts/respaldo_galera.sh respaldar DIR N RESPALDO
#       a consistent backup of node N of the cluster in DIR, taken by
#       mariabackup while the cluster works (--galera-info: the cluster
#       position it holds), and prepared, into the new directory RESPALDO
#   scripts/respaldo_galera.sh restaurar RESPALDO DIR_NUEVO [HASTA BINLOGS]
#       a new three-node cluster in DIR_NUEVO (its ports from
#       NOMINA_CLUSTER_PUERTO) holding the backup: every node gets the same
#       copy at the backup's position, so that none needs a state transfer.
#       With HASTA ("AAAA-MM-DD HH:MM:SS", local time) and BINLOGS (a
#       directory with the binary logs of the node the backup came from,
#       binlog.NNNNNN, for instance that node's data directory or a copy of
#       it), the restored cluster is then brought forward to that moment by
#       replaying through its node 1 every transaction that the backed-up
#       node logged after the backup and before HASTA.
#
# Exit status: 0 done; 1 not done (the reason on standard error); 2 a wrong
# command line.
#
# RESPALDO holds the backup (mariabackup's format, prepared), the cluster
# position it was taken at (xtrabackup_galera_info, "uuid:seqno") and where
# in the node's binary log it stands (xtrabackup_binlog_info). The restored
# cluster goes on from that position of the same cluster history; like every
# cluster of scripts/cluster_galera.sh it has a name of its own
# (nomina_<base port>), so that no node of the old cluster can ever join it.
set -euo pipefail

orden=${1:-}
guiones=$(cd "$(dirname "$0")" && pwd)
uso() {
  echo "uso: $0 respaldar DIR N RESPALDO | restaurar RESPALDO DIR_NUEVO [\"AAAA-MM-DD HH:MM:SS\" BINLOGS]" >&2
  exit 2
}
falla() {
  echo "respaldo_galera: $*" >&2
  exit 1
}

respaldar() {
  local dir n destino
  dir=$(realpath -m -- "$1")
  n=$2
  destino=$(realpath -m -- "$3")
  case "$n" in 1 | 2 | 3) ;; *) uso ;; esac
  [ -f "$dir/nodo$n/my.cnf" ] || falla "$dir no es el directorio de un cluster"
  [ ! -e "$destino" ] || falla "$destino ya existe"
  mkdir -p "$destino"
  # The node goes on serving; mariabackup blocks commits only for the moment
  # it takes the position (BACKUP STAGE BLOCK_COMMIT).
  if ! mariabackup --defaults-file="$dir/nodo$n/my.cnf" --backup --galera-info \
      --socket="$dir/nodo$n/mariadbd.sock" --user=root \
      --target-dir="$destino" >"$destino.log" 2>&1; then
    tail -n 20 "$destino.log" >&2
    rm -rf -- "$destino"
    falla "mariabackup no pudo respaldar el nodo $n (registro: $destino.log)"
  fi
  if ! mariabackup --prepare --target-dir="$destino" >>"$destino.log" 2>&1; then
    tail -n 20 "$destino.log" >&2
    falla "mariabackup no pudo preparar el respaldo (registro: $destino.log)"
  fi
  [ -s "$destino/xtrabackup_galera_info" ] || falla "el respaldo no trae la posicion del cluster"
  echo "respaldo_galera: nodo $n respaldado en $destino, posicion $(cut -d' ' -f1 "$destino/xtrabackup_galera_info")"
}

restaurar() {
  local respaldo dir hasta=${3:-} binlogs=${4:-}
  respaldo=$(realpath -m -- "$1")
  dir=$(realpath -m -- "$2")
  [ -s "$respaldo/xtrabackup_galera_info" ] || falla "$respaldo no es un respaldo de scripts/respaldo_galera.sh"
  [ -z "$hasta" ] || [ -n "$binlogs" ] || uso
  local posicion uuid seqno
  posicion=$(cut -d' ' -f1 "$respaldo/xtrabackup_galera_info")
  uuid=${posicion%%:*}
  seqno=${posicion##*:}
  [[ "$seqno" =~ ^[0-9]+$ ]] || falla "posicion no valida en el respaldo: $posicion"

  "$guiones/cluster_galera.sh" configurar "$dir"
  local n
  for n in 1 2 3; do
    if ! mariabackup --defaults-file="$dir/nodo$n/my.cnf" --copy-back \
        --target-dir="$respaldo" >"$dir/restauracion_$n.log" 2>&1; then
      tail -n 20 "$dir/restauracion_$n.log" >&2
      falla "mariabackup no pudo copiar el respaldo al nodo $n"
    fi
    # The backup's position, for the node and for Galera; node 1 starts the
    # cluster, the others join it at the same position.
    cat >"$dir/nodo$n/datos/grastate.dat" <<EOF
# GALERA saved state
version: 2.1
uuid:    $uuid
seqno:   $seqno
safe_to_bootstrap: $([ "$n" = 1 ] && echo 1 || echo 0)
EOF
  done
  "$guiones/cluster_galera.sh" iniciar "$dir"

  [ -n "$hasta" ] || return 0
  # Where the backup stands in the backed-up node's binary log: the first
  # file and the position in it; the later files follow in order.
  local archivo desde
  read -r archivo desde _ <"$respaldo/xtrabackup_binlog_info" ||
    falla "el respaldo no dice donde estaba el registro binario"
  [ -f "$binlogs/$archivo" ] || falla "no esta $binlogs/$archivo"
  local archivos=()
  mapfile -t archivos < <(cd "$binlogs" && ls binlog.[0-9]* | sort | awk -v a="$archivo" '$0 >= a')
  (cd "$binlogs" && mariadb-binlog --start-position="$desde" \
      --stop-datetime="$hasta" "${archivos[@]}") >"$dir/adelanto.sql" ||
    falla "mariadb-binlog no pudo leer $binlogs"
  if ! mariadb --no-defaults --socket="$dir/nodo1/mariadbd.sock" -u root \
      <"$dir/adelanto.sql" >"$dir/adelanto.log" 2>&1; then
    tail -n 20 "$dir/adelanto.log" >&2
    falla "no se pudo aplicar el registro binario hasta $hasta"
  fi
  echo "respaldo_galera: llevado hasta $hasta desde $binlogs/$archivo:$desde"
}

case "$orden" in
  respaldar)
    [ $# -eq 4 ] || uso
    respaldar "$2" "$3" "$4"
    ;;
  restaurar)
    [ $# -eq 3 ] || [ $# -eq 5 ] || uso
    restaurar "$2" "$3" "${4:-}" "${5:-}"
    ;;
  *) uso ;;
esac
