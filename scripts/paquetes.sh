#!/usr/bin/env bash
# Installs the Debian packages that building, testing and benchmarking need.
# This list is the one place where they are named. Only the missing ones are
# installed, without questions, so the script is quick when all are present.
set -euo pipefail

PAQUETES=(
  # build
  cmake ninja-build make g++ clang libclang-rt-14-dev pkg-config
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libxml2-utils gawk time
  # database session and its test server
  libmariadb-dev mariadb-server mariadb-client
  # web server for the CGI tests
  lighttpd
  # mail agent and SMTP sink
  s-nail python3 python3-aiosmtpd
  # PDF printing, its readers and image fixtures
  libhpdf-dev poppler-utils libpng-dev libjpeg-dev
  # character-set converter
  libc-bin
)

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
