#!/usr/bin/env python3
"""Checks the #include lines of nomina/ and app/ against the library's layers.

Every folder of nomina/ belongs to one layer and includes headers of its own
folder or of folders in lower layers only, so the folders never include each
other in a cycle. Besides, some pairs may never meet whatever their layers
(NUNCA below), only the services read the process records, and an installed
header never includes an internal/ one. app/ (the converter) includes the
text operations only. Prints each offending line and exits with status 1;
prints nothing and exits 0 when everything holds.

    scripts/capas.py [project root]
"""
import re
import sys
from pathlib import Path

# The layer of each folder of nomina/, as the includes really go. A new
# folder gets a row here.
CAPAS = {
    # string operations, UTF-8, character conversion
    "text": 0,
    # number helpers, amounts in words, the numeric vector; the process
    # records, the messages and the database names
    "numbers": 1,
    "context": 1,
    # dates and the clock; the database session, SQL quoting and the
    # catalogue; directories, re-encoding, starting a program
    "dates": 2,
    "database": 2,
    "files": 2,
    # PDF printing; program entry, companies file, process identifier and
    # the service session
    "pdf": 3,
    "program": 3,
    # employee selection; mail
    "employees": 4,
    "mail": 4,
    # process-monitor file and audit log
    "logs": 5,
}

# Pairs that may never meet, whatever the layers say: (from, to, reason).
NUNCA = [
    *[(origen, destino, "text, numbers and dates hold no database, program, "
       "mail, file or PDF code")
      for origen in ("text", "numbers", "dates")
      for destino in ("database", "program", "mail", "files", "pdf")],
    ("database", "context", "the database session takes its connection data "
     "as arguments and never reads the process context"),
]

# The header of the process records, and the folders whose services may
# read them (besides context/ itself).
REGISTROS = "nomina/context/contexto.h"
LECTORES = {"context", "program", "employees", "mail", "logs"}

# What the converter may include.
APP = {"text"}

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"](nomina/([A-Za-z0-9_]+)/[^>"]*)[>"]')


def includes(ruta):
    for numero, linea in enumerate(ruta.read_text(errors="replace").splitlines(), 1):
        m = INCLUDE.match(linea)
        if m:
            yield numero, linea.strip(), m.group(1), m.group(2)


def fuentes(carpeta):
    return sorted(r for r in carpeta.rglob("*") if r.suffix in (".h", ".cpp"))


def revisar_biblioteca(raiz, errores):
    lib = raiz / "nomina"
    for carpeta in sorted(p for p in lib.iterdir() if p.is_dir()):
        if carpeta.name not in CAPAS:
            errores.append(f"nomina/{carpeta.name}/: folder without a layer in scripts/capas.py")
    nunca = {(o, d): razon for o, d, razon in NUNCA}
    for ruta in fuentes(lib):
        if ruta.parent == lib:
            continue
        partes = ruta.relative_to(lib).parts
        origen = partes[0]
        if origen not in CAPAS:
            continue
        cabecera_publica = ruta.suffix == ".h" and "internal" not in partes
        for numero, linea, archivo, destino in includes(ruta):
            sitio = f"{ruta.relative_to(raiz)}:{numero}: {linea}"
            if destino not in CAPAS:
                errores.append(f"{sitio}: no folder nomina/{destino}/ in the layer table")
                continue
            if destino != origen and CAPAS[destino] >= CAPAS[origen]:
                errores.append(
                    f"{sitio}: {origen}/ (layer {CAPAS[origen]}) may include only "
                    f"lower layers, not {destino}/ (layer {CAPAS[destino]})")
            if (origen, destino) in nunca:
                errores.append(f"{sitio}: {origen}/ may never include {destino}/: "
                               f"{nunca[(origen, destino)]}")
            if archivo == REGISTROS and origen not in LECTORES:
                errores.append(
                    f"{sitio}: {origen}/ reads no process record; only "
                    f"{', '.join(sorted(LECTORES - {'context'}))}/ do "
                    "(the messages are in context/mensajes.h)")
            if cabecera_publica and "/internal/" in archivo:
                errores.append(f"{sitio}: an installed header includes an internal "
                               "one, which is not installed")


def revisar_convertidor(raiz, errores):
    for ruta in fuentes(raiz / "app"):
        for numero, linea, _, destino in includes(ruta):
            if destino not in APP:
                errores.append(
                    f"{ruta.relative_to(raiz)}:{numero}: {linea}: the converter "
                    f"includes only {', '.join(sorted(APP))}/")


def main():
    raiz = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).parent.parent)
    errores = []
    revisar_biblioteca(raiz, errores)
    if (raiz / "app").is_dir():
        revisar_convertidor(raiz, errores)
    for e in errores:
        print(e)
    return 1 if errores else 0


if __name__ == "__main__":
    sys.exit(main())
