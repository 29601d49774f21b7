#!/usr/bin/env bash
# The suite's examples on a demo company, every service on loopback.
#
#   scripts/demo_suite.sh iniciar     (make demo-suite)
#   scripts/demo_suite.sh detener     (make demo-suite-stop)
#
# iniciar: builds the examples (preset dev), starts a throwaway MariaDB
#   server, an SMTP sink and lighttpd on free ports of 127.0.0.1, creates the
#   demo company with the library's catalogue (empresa_demo), runs each
#   example from the command line, and prints the URLs of their CGI pages
#   and where the mail and the PDFs went. Everything it writes is under
#   build/demo-suite/ (the database's files under /tmp, for the socket path).
# detener: stops what iniciar started and removes the database's files; the
#   mail, the PDFs and the logs stay in build/demo-suite/ until the next
#   iniciar.
set -euo pipefail

raiz=$(cd "$(dirname "$0")/.." && pwd)
demo=$raiz/build/demo-suite
estado=$demo/estado
bin=$raiz/build/dev/examples

puerto_libre() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

clave_nueva() {
  python3 -c 'import secrets; print(secrets.token_urlsafe(12))'
}

# The demo's logo: a small PNG (a blue bar over a grey one), written with the
# standard library so that the demo needs no image of its own.
escribir_logo() {
  python3 - "$1" <<'PY'
import struct, sys, zlib
ancho, alto = 220, 96
filas = b""
for y in range(alto):
    color = b"\x1f\x4e\x8c" if y < 60 else b"\xc8\xc8\xc8"
    filas += b"\x00" + color * ancho
def trozo(tipo, datos):
    return (struct.pack(">I", len(datos)) + tipo + datos +
            struct.pack(">I", zlib.crc32(tipo + datos) & 0xffffffff))
png = (b"\x89PNG\r\n\x1a\n" +
       trozo(b"IHDR", struct.pack(">IIBBBBB", ancho, alto, 8, 2, 0, 0, 0)) +
       trozo(b"IDAT", zlib.compress(filas, 9)) + trozo(b"IEND", b""))
open(sys.argv[1], "wb").write(png)
PY
}

detener() {
  [ -f "$estado" ] || return 0
  # shellcheck disable=SC1090
  . "$estado"
  for pid in "${PID_WEB:-}" "${PID_CORREO:-}"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  done
  if [ -n "${DIR_BD:-}" ]; then
    NOMINA_TEST_DB_HOST=127.0.0.1 NOMINA_TEST_DB_PORT=$PUERTO_BD \
    NOMINA_TEST_DB_USER=$ADMIN NOMINA_TEST_DB_PASSWORD=$CLAVE_ADMIN \
      "$raiz/scripts/servidor_bd_prueba.sh" detener "$DIR_BD" || true
  fi
  rm -f "$estado"
  echo "Demo detenida."
}

iniciar() {
  detener
  "$raiz/scripts/paquetes.sh" construccion suite
  cmake --preset dev >/dev/null
  cmake --build --preset dev --target empresa_demo lista_empleados \
    recibos_nomina recibo_pdf nomina_esquema

  rm -rf "$demo"
  mkdir -p "$demo"/{www,temporales,documentos,correo,pdf}
  : >"$demo/www/lista.nom"
  : >"$demo/www/recibos.nom"
  escribir_logo "$demo/logo.png"

  PUERTO_BD=$(puerto_libre)
  ADMIN=demo_admin
  CLAVE_ADMIN=$(clave_nueva)
  CLAVE=$(clave_nueva)
  # The SMTP password of the demo's mail settings, its own: the sink takes
  # only this login, from its environment (never from a command line).
  CLAVE_CORREO=$(clave_nueva)
  DIR_BD=/tmp/nomina_demo_$PUERTO_BD
  cat >"$estado" <<EOF
PUERTO_BD=$PUERTO_BD
ADMIN=$ADMIN
CLAVE_ADMIN=$CLAVE_ADMIN
DIR_BD=$DIR_BD
EOF
  chmod 600 "$estado"
  NOMINA_TEST_DB_HOST=127.0.0.1 NOMINA_TEST_DB_PORT=$PUERTO_BD \
  NOMINA_TEST_DB_USER=$ADMIN NOMINA_TEST_DB_PASSWORD=$CLAVE_ADMIN \
    "$raiz/scripts/servidor_bd_prueba.sh" iniciar "$DIR_BD"

  SUMIDERO_USUARIO=nomina SUMIDERO_PASSWORD=$CLAVE_CORREO \
    /usr/bin/python3 "$raiz/tests/support/sumidero_smtp.py" "$demo/correo" \
    >"$demo/correo.log" 2>&1 &
  echo "PID_CORREO=$!" >>"$estado"
  for _ in $(seq 1 100); do [ -s "$demo/correo/puerto" ] && break; sleep 0.1; done
  PUERTO_CORREO=$(cat "$demo/correo/puerto")

  NOMINA_DEMO_ADMIN_CLAVE=$CLAVE_ADMIN NOMINA_DEMO_CLAVE=$CLAVE \
  NOMINA_DEMO_CORREO_CLAVE=$CLAVE_CORREO \
    "$bin/empresa_demo" 127.0.0.1 "$PUERTO_BD" "$ADMIN" --empleados 20 \
      --correo-puerto "$PUERTO_CORREO" --temporales "$demo/temporales/" \
      --documentos "$demo/documentos/" --logo "$demo/logo.png" >/dev/null

  # The installation's list of database servers the programs may connect
  # to: the demo's own, and no other. The CGI pages refuse any server it
  # does not name; from the command line it holds too, once it exists.
  printf '# Servidores de base de datos de la demo\n127.0.0.1 %s\n' "$PUERTO_BD" \
    >"$demo/servidores"
  export NOMINA_SERVIDORES=$demo/servidores

  PUERTO_WEB=$(puerto_libre)
  cat >"$demo/lighttpd.conf" <<EOF
server.modules = ( "mod_setenv", "mod_cgi" )
setenv.add-environment = ( "NOMINA_SERVIDORES" => "$demo/servidores" )
server.document-root = "$demo/www"
server.bind = "127.0.0.1"
server.port = $PUERTO_WEB
server.errorlog = "$demo/lighttpd.log"
server.http-parseopts = ( "url-normalize" => "disable" )
# The payslip page sends one row per employee as each finishes.
server.stream-response-body = 2
\$HTTP["url"] =~ "^/lista\\.nom" { cgi.assign = ( ".nom" => "$bin/lista_empleados" ) }
\$HTTP["url"] =~ "^/recibos\\.nom" { cgi.assign = ( ".nom" => "$bin/recibos_nomina" ) }
EOF
  lighttpd -D -f "$demo/lighttpd.conf" >/dev/null 2>&1 &
  echo "PID_WEB=$!" >>"$estado"

  local conexion="127.0.0.1|operador|$CLAVE|$PUERTO_BD|qelvar_demo|||qelvar_demo_hist||||"
  echo
  echo "== lista_empleados (linea de ordenes)"
  "$bin/lista_empleados" "$conexion" "|150|" Q01 2024Q0101 "1|||monitor_lista.txt|" \
    2>>"$demo/agente_correo.log" | tail -n 4
  echo
  echo "== recibos_nomina (linea de ordenes)"
  "$bin/recibos_nomina" "$conexion" "|150|" 2024Q0101 "1|recibos.txt||" \
    2>"$demo/agente_correo.log" | tail -n 4
  echo
  echo "== recibo_pdf"
  "$bin/recibo_pdf" "$demo/pdf/recibo_ejemplo.pdf"

  local c=${conexion// /%20}
  echo
  echo "Paginas CGI (lighttpd en 127.0.0.1:$PUERTO_WEB):"
  echo "  http://127.0.0.1:$PUERTO_WEB/lista.nom?$c&|150|&Q01&2024Q0101&1|&"
  echo "  http://127.0.0.1:$PUERTO_WEB/recibos.nom?$c&|150|&2024Q0101&1||0|&"
  echo "Correo recibido por el sumidero SMTP (127.0.0.1:$PUERTO_CORREO): $demo/correo/ (un .eml por mensaje)"
  echo "Recibos en PDF: $demo/documentos/2024Q0101/ y $demo/pdf/"
  echo "Archivos de mensajes: $demo/temporales/"
  echo "Servidores de base de datos autorizados: $demo/servidores"
  echo "Base de datos: 127.0.0.1:$PUERTO_BD, usuario operador, clave $CLAVE"
  echo "Para detener todo: make demo-suite-stop"
}

case "${1:-}" in
  iniciar) iniciar ;;
  detener) detener ;;
  *) echo "uso: $0 iniciar | detener" >&2; exit 2 ;;
esac
