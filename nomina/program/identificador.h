// The identifier of a process run: the local date and time of the call as
// YYYYMMDD_HHMMSS, which sorts in time order.
//
//   identificador_procesos()   // "20240131_142530" on 31/01/2024 at 14:25:30
//
// Threads: no state; callable from any thread (the clock is read with
// localtime_r). The identifier is returned by value.
#ifndef NOMINA_PROGRAM_IDENTIFICADOR_H
#define NOMINA_PROGRAM_IDENTIFICADOR_H

#include <string>

// 15 characters: year, month, day, '_', hour, minute, second, zero-filled.
// The clock is read once, so the date and the time belong to the same moment
// (a call at midnight cannot pair one day's date with the next day's time).
// Two calls within the same second give the same identifier.
std::string identificador_procesos();

#endif  // NOMINA_PROGRAM_IDENTIFICADOR_H
