#!/usr/bin/env python3
"""Checks the #include lines of nomina/ and app/ against the library's tiers.

Every folder of nomina/ belongs to one tier. A folder may include headers of
its own tier or of a lower one, never of a higher one, and the graph of
which folder includes which has no cycle. app/ (the converter) includes the
text operations only. Prints each offending line and exits with status 1;
prints nothing and exits 0 when everything holds.

    scripts/capas.py [project root]
"""
import re
import sys
from pathlib import Path

# The tier of each folder of nomina/. A new folder gets a row here.
CAPAS = {
    # 0: text operations, number helpers, the process context
    "text": 0,
    "numbers": 0,
    "context": 0,
    # 1: conversions, dates and clock, the database session and catalogue,
    #    files, PDF printing; each may use its own third-party library
    "conversion": 1,
    "amounts": 1,
    "dates": 1,
    "database": 1,
    "files": 1,
    "pdf": 1,
    # 2: services that read the process context: entry, companies file,
    #    process identifier, service sessions, employee selection, mail
    "process": 2,
    "employees": 2,
    "mail": 2,
    # 3: process-monitor file and audit log
    "audit": 3,
}

# Folders that may never include another, whatever their tiers: the
# database session takes its connection data as arguments.
PROHIBIDAS = {("database", "context")}

# What the converter may include.
APP = {"text"}

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]nomina/([A-Za-z0-9_]+)/')


def includes(ruta):
    for numero, linea in enumerate(ruta.read_text(errors="replace").splitlines(), 1):
        m = INCLUDE.match(linea)
        if m:
            yield numero, linea.strip(), m.group(1)


def ciclo(grafo):
    """A cycle of the folder graph as a list of folders, or None."""
    estado = {}

    def visitar(nodo, camino):
        estado[nodo] = 1
        for siguiente in sorted(grafo.get(nodo, ())):
            if estado.get(siguiente) == 1:
                return camino[camino.index(siguiente):] + [siguiente]
            if siguiente not in estado:
                hallado = visitar(siguiente, camino + [siguiente])
                if hallado:
                    return hallado
        estado[nodo] = 2
        return None

    for nodo in sorted(grafo):
        if nodo not in estado:
            hallado = visitar(nodo, [nodo])
            if hallado:
                return hallado
    return None


def main():
    raiz = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).parent.parent)
    errores = []
    grafo = {}
    lib = raiz / "nomina"
    for carpeta in sorted(p for p in lib.iterdir() if p.is_dir()):
        if carpeta.name not in CAPAS:
            errores.append(f"nomina/{carpeta.name}/: folder without a tier in scripts/capas.py")
    for ruta in sorted(lib.rglob("*")):
        if ruta.suffix not in (".h", ".cpp") or ruta.parent == lib:
            continue
        origen = ruta.relative_to(lib).parts[0]
        if origen not in CAPAS:
            continue
        for numero, linea, destino in includes(ruta):
            sitio = f"{ruta.relative_to(raiz)}:{numero}: {linea}"
            if destino not in CAPAS:
                errores.append(f"{sitio}: no folder nomina/{destino}/ in the tier table")
                continue
            if destino != origen:
                grafo.setdefault(origen, set()).add(destino)
            if CAPAS[destino] > CAPAS[origen]:
                errores.append(
                    f"{sitio}: {origen}/ (tier {CAPAS[origen]}) may not include "
                    f"{destino}/ (tier {CAPAS[destino]})")
            if (origen, destino) in PROHIBIDAS:
                errores.append(f"{sitio}: {origen}/ may never include {destino}/")
    for ruta in sorted((raiz / "app").rglob("*")):
        if ruta.suffix not in (".h", ".cpp"):
            continue
        for numero, linea, destino in includes(ruta):
            if destino not in APP:
                errores.append(
                    f"{ruta.relative_to(raiz)}:{numero}: {linea}: the converter "
                    f"includes only {', '.join(sorted(APP))}/")
    hallado = ciclo(grafo)
    if hallado:
        errores.append("nomina/: the folders include each other in a cycle: " +
                       " -> ".join(hallado))
    for e in errores:
        print(e)
    return 1 if errores else 0


if __name__ == "__main__":
    sys.exit(main())
