#!/usr/bin/env bash
# bench/convertidor.sh [TARELK_07]
# Times the converter as a user runs it, against `cat` copying a file of the
# document's size. The extracts, the documents and the copies all lie in one
# directory on a disk file system (DIRECTORIO, by default build/banco of the
# checkout: not /tmp, which may be a tmpfs), and every run writes a file that
# does not exist yet: its name is removed just before, and so is every file
# written, so that no run finds the page cache full of another's dirty pages.
# Runs are interleaved in pairs, converter then copy and copy then converter
# in turn, and each round reports the median of the per-pair ratios of wall
# time and of CPU time (user + system, from wait4), their spread, and the
# load average before and after it, so that a busy machine shows.
#
# Rounds: 1,000 to 4,000,000 employees on every core, and 400,000 on 2 cores
# (taskset, for both programs). Then the peak resident memory (/usr/bin/time)
# on 400,000 employees and on a record with a 1 GiB field, and one run of a
# plain awk rendition of the conversion (bench/convertidor.awk) whose
# document must equal the converter's.
#
# Targets: tarelk_07 / cat at most 1.3 in wall time at every size and on 2
# cores; CPU time at most 1.5 times cat's; awk / tarelk_07 at least 10; peak
# memory under 16 MB on the extracts and under 32 MB with the 1 GiB line.
#
# Environment: TAMANOS ("1000 4000 8000 16000 40000 400000 4000000"), PARES
# (pairs per round: 31 up to 40,000 employees, 11 at 400,000, 5 above),
# NUCLEOS ("0,1", the cores of the 2-core round), LINEA_LARGA (1; 0 skips the
# 1 GiB line), AWK (1; 0 skips the awk rendition), DIRECTORIO.
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
convertidor=$(realpath "${1:-$raiz/build/release/app/tarelk_07}")
tamanos=${TAMANOS:-1000 4000 8000 16000 40000 400000 4000000}
nucleos=${NUCLEOS:-0,1}
export LC_ALL=C

dir=${DIRECTORIO:-$raiz/build/banco}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
trap 'rm -rf "$dir"/*.txt "$dir"/*.xml "$dir"/.tarelk_07.* 2>/dev/null' EXIT
echo "directorio: $dir ($(stat -f -c %T "$dir")); $(nproc) procesadores; $(uname -r)"

# Generation is the slow part; mawk, when there, does it in half the time.
generador=awk
command -v mawk >/dev/null && generador=mawk

# ronda NOMBRE EXTRACTO PARES [NUCLEOS]: the interleaved pairs, measured by a
# small Python driver (wait4 gives each run's CPU time to the microsecond).
ronda() {
  python3 - "$convertidor" "$@" <<'PY'
import os, statistics, sys, time
conv, nombre, extracto, pares = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
nucleos = sys.argv[5] if len(sys.argv) > 5 else ""
d = os.path.dirname(extracto)
doc, copia, ref = (os.path.join(d, n) for n in ("doc.xml", "copia.xml", "ref.xml"))
nulo = os.open(os.devnull, os.O_WRONLY)

def correr(argv, salida=None):
    """Wall and CPU seconds of one run, started as a shell starts it."""
    for f in (doc, copia):
        if os.path.exists(f):
            os.unlink(f)
    t0 = time.perf_counter()
    pid = os.fork()
    if pid == 0:
        if salida:
            fd = os.open(salida, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o666)
            os.dup2(fd, 1)
        else:
            os.dup2(nulo, 1)
        os.dup2(nulo, 2)
        os.execv(argv[0], argv)
    _, estado, uso = os.wait4(pid, 0)
    t1 = time.perf_counter()
    if estado != 0:
        sys.exit(f"{argv[0]} ended with {estado}")
    return t1 - t0, uso.ru_utime + uso.ru_stime

if nucleos:
    os.sched_setaffinity(0, {int(c) for c in nucleos.split(",")})
correr([conv, extracto, ref])
gato = ["/bin/cat", ref]
carga0 = os.getloadavg()[0]
rc, rk, cc, ck, rcpu = [], [], [], [], []
for i in range(pares):
    if i % 2 == 0:
        c = correr([conv, extracto, doc]); k = correr(gato, copia)
    else:
        k = correr(gato, copia); c = correr([conv, extracto, doc])
    cc.append(c); ck.append(k)
    rc.append(c[0] / k[0]); rcpu.append(c[1] / max(k[1], 1e-6))
carga1 = os.getloadavg()[0]
for f in (doc, copia, ref):
    if os.path.exists(f):
        os.unlink(f)
m = statistics.median
r, q = m(rc), m(rcpu)
print(f"{nombre:<30} tarelk_07 {m(x[0] for x in cc):.4f} s (CPU {m(x[1] for x in cc):.4f}), "
      f"cat {m(x[0] for x in ck):.4f} s (CPU {m(x[1] for x in ck):.4f}); "
      f"tarelk_07 / cat = {r:.2f} (de {min(rc):.2f} a {max(rc):.2f}), CPU {q:.2f}; "
      f"{pares} pares, carga {carga0:.2f} -> {carga1:.2f}: "
      f"{'cumple' if r <= 1.3 and q <= 1.5 else 'NO CUMPLE'}")
PY
}

pares_de() {
  if [ "$1" -le 40000 ]; then echo "${PARES:-31}"
  elif [ "$1" -le 400000 ]; then echo "${PARES:-11}"
  else echo "${PARES:-5}"; fi
}

sync
for n in $tamanos; do
  "$generador" -v n="$n" -f "$raiz/bench/extracto.awk" > "$dir/extracto_$n.txt"
  sync
  ronda "$n empleados:" "$dir/extracto_$n.txt" "$(pares_de "$n")"
  if [ "$n" = 400000 ]; then
    ronda "$n empleados, 2 nucleos:" "$dir/extracto_$n.txt" "$(pares_de "$n")" "$nucleos"
  fi
  [ "$n" = 400000 ] || rm -f "$dir/extracto_$n.txt"
done

grande="$dir/extracto_400000.txt"
[ -f "$grande" ] || "$generador" -v n=400000 -f "$raiz/bench/extracto.awk" > "$grande"

# memoria ETIQUETA META_MB EXTRACTO: peak resident memory of one conversion.
memoria() {
  /usr/bin/time -f %M -o "$dir/rss" "$convertidor" "$3" "$dir/m.xml" > /dev/null 2>&1
  awk -v kb="$(tail -1 "$dir/rss")" -v e="$1" -v meta="$2" 'BEGIN {
    printf "%-30s memoria residente maxima %.1f MB (meta < %s MB): %s\n", e, kb / 1024, meta, (kb / 1024 < meta ? "cumple" : "NO CUMPLE") }'
  rm -f "$dir/m.xml" "$dir/rss"
}
memoria "400000 empleados:" 16 "$grande"

igual=si
if [ "${AWK:-1}" = 1 ]; then
  # The field names, as the converter holds them.
  nombres=$(sed -n '/kNombresCampos\[\] =/,/;/p' "$raiz/app/formato.h" |
            grep -o '"[^"]*"' | tr -d '"\n')
  t0=$EPOCHREALTIME
  "$convertidor" "$grande" "$dir/documento.xml" > /dev/null 2>&1
  t1=$EPOCHREALTIME
  awk -v nombres="$nombres" -f "$raiz/bench/convertidor.awk" "$grande" > "$dir/awk.xml"
  t2=$EPOCHREALTIME
  cmp -s "$dir/documento.xml" "$dir/awk.xml" || igual=NO
  awk -v c="$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')" \
      -v a="$(awk -v a="$t1" -v b="$t2" 'BEGIN { print b - a }')" \
      -v igual="$igual" -v awkv="$(awk --version 2>&1 | head -1)" 'BEGIN {
    printf "awk:                           %.1f s (%s); awk / tarelk_07 = %.0f (meta >= 10): %s\n", a, awkv, a / c, (a / c >= 10 ? "cumple" : "NO CUMPLE")
    printf "documento igual al de awk:     %s\n", igual
  }'
  rm -f "$dir/documento.xml" "$dir/awk.xml"
fi
rm -f "$grande"

if [ "${LINEA_LARGA:-1}" = 1 ]; then
  # One record whose DIRECCION (field 43) holds 1 GiB.
  {
    printf '1|A|%s' "$(printf '|%.0s' $(seq 40))"
    head -c $((1 << 30)) /dev/zero | tr '\0' 'D'
    printf '%s\n' "$(printf '|%.0s' $(seq 81))"
  } > "$dir/larga.txt"
  t0=$EPOCHREALTIME
  memoria "linea de 1 GiB:" 32 "$dir/larga.txt"
  awk -v a="$t0" -v b="$EPOCHREALTIME" 'BEGIN { printf "%-30s %.1f s\n", "", b - a }'
  rm -f "$dir/larga.txt"
fi
[ "$igual" = si ]
