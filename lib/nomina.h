// The payroll suite's common routines library: include this one header.
//
//   #include <nomina.h>
//   std::string campo = CL002_CADENAS::token_c(registro, '|', 3);
//
// Each subsystem lives in its own folder; this header includes every public
// header of the library.
#ifndef NOMINA_H
#define NOMINA_H

// Text utilities
#include "text/cadenas.h"
#include "text/conversion.h"

// Numbers and vectors
#include "numbers/numeros.h"
#include "numbers/vectores.h"

// Dates and times
#include "dates/fechas.h"

// Database access
#include "database/bd_mysql.h"
#include "database/sql.h"
#include "database/tablas.h"

// Process framework
#include "process/archivo_mensajes.h"
#include "process/bitacora.h"
#include "process/contexto.h"
#include "process/empresas.h"
#include "process/entrada.h"
#include "process/identificador.h"

// Employee selection
#include "employees/seleccion.h"

// File-system utilities
#include "files/directorios.h"
#include "files/proceso.h"
#include "files/recodificar.h"

// Mail dispatch
#include "mail/comillas.h"
#include "mail/correo.h"

// PDF printing
#include "pdf/impresion.h"

#endif  // NOMINA_H
