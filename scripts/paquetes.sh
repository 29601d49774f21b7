#!/usr/bin/env bash
# Installs the Debian packages that a task needs. This file is the one place
# where they are named, by group; only the missing ones are installed,
# without questions, so the script is quick when all are present.
#
#   scripts/paquetes.sh [GROUP...]     (no group: construccion and pruebas)
#
#   construccion  compilers, CMake and the libraries the library links
#   demo          what `make demo` needs to convert the sample extract
#   pruebas       the whole test suite: servers, readers, sanitizers, format,
#                 and building and checking the .deb
#   suite         `make demo-suite`: database, web server, mail agent and sink
#   paquete       `make package`: building and checking the .deb
#   cluster       `make test-cluster`: a three-node Galera cluster, its
#                 balancer (HAProxy) and backups (mariabackup)
set -euo pipefail

declare -A GRUPOS=(
  [construccion]="cmake ninja-build make g++ pkg-config libmariadb-dev libhpdf-dev libpng-dev libjpeg-dev"
  [demo]="cmake ninja-build make g++"
  [pruebas]="clang libclang-rt-14-dev clang-format-14 libgtest-dev libgmock-dev libbenchmark-dev libxml2-dev
             libxml2-utils gawk time python3 mariadb-server mariadb-client lighttpd
             s-nail python3-aiosmtpd poppler-utils libc-bin zlib1g-dev
             fonts-dejavu-core dpkg-dev debhelper lintian man-db file chromium acl passwd util-linux mount"
  [suite]="mariadb-server mariadb-client lighttpd s-nail python3 python3-aiosmtpd"
  [paquete]="dpkg-dev debhelper lintian file"
  [cluster]="galera-4 mariadb-server mariadb-client mariadb-backup socat haproxy iproute2 procps"
)

grupos=("$@")
[ ${#grupos[@]} -gt 0 ] || grupos=(construccion pruebas)

PAQUETES=()
for g in "${grupos[@]}"; do
  [ -n "${GRUPOS[$g]+x}" ] || { echo "paquetes.sh: grupo desconocido: $g" >&2; exit 2; }
  # shellcheck disable=SC2206
  PAQUETES+=(${GRUPOS[$g]})
done

faltan=()
for p in "${PAQUETES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    faltan+=("$p")
  fi
done

if [ ${#faltan[@]} -eq 0 ]; then
  exit 0
fi

echo "Instalando paquetes: ${faltan[*]}"
if [ "$(id -u)" -eq 0 ]; then
  como=()
else
  como=(sudo)
fi
"${como[@]}" apt-get update -qq
"${como[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -qq --no-install-recommends "${faltan[@]}"
