// The payroll suite's common routines library: include this one header.
//
//   #include <nomina/nomina.h>
//   std::string campo = CL002_CADENAS::token_c(registro, '|', 3);
//
// Each subsystem lives in its own folder, <nomina/FOLDER/FILE.h>; this header
// includes every public header of the library. It declares nothing of the
// database or PDF client libraries but their handle types; a program that
// calls them itself includes <mysql.h> or <hpdf.h> itself.
#ifndef NOMINA_NOMINA_H
#define NOMINA_NOMINA_H

#include "nomina/version.h"

// Text utilities
#include "nomina/text/cadenas.h"
#include "nomina/text/caracteres.h"
#include "nomina/text/utf8.h"

// Numbers and vectors, amounts in words
#include "nomina/numbers/importe.h"
#include "nomina/numbers/numeros.h"
#include "nomina/numbers/vectores.h"

// Dates and times
#include "nomina/dates/fechas.h"

// Database access
#include "nomina/database/bd_mysql.h"
#include "nomina/database/sql.h"
#include "nomina/database/tablas.h"

// Process framework
#include "nomina/context/bases.h"
#include "nomina/context/contexto.h"
#include "nomina/context/html.h"
#include "nomina/context/mensajes.h"
#include "nomina/logs/archivo_mensajes.h"
#include "nomina/logs/bitacora.h"
#include "nomina/program/ayuda.h"
#include "nomina/program/empresas.h"
#include "nomina/program/entrada.h"
#include "nomina/program/identificador.h"
#include "nomina/program/servicio.h"

// Employee selection
#include "nomina/employees/seleccion.h"

// File-system utilities
#include "nomina/files/directorios.h"
#include "nomina/files/ejecutar.h"
#include "nomina/files/recodificar.h"

// Mail dispatch
#include "nomina/mail/comillas.h"
#include "nomina/mail/correo.h"
#include "nomina/mail/lote.h"

// PDF printing
#include "nomina/pdf/flujo.h"
#include "nomina/pdf/impresion.h"

#endif  // NOMINA_NOMINA_H
