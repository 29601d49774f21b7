// Re-encoding of a text file from ISO-8859-15 to UTF-8 by the external
// converter iconv, run without a shell; the source file is deleted once the
// destination holds the converted text.
//
//   if (utf8_conver_archivo("/tmp/extracto.txt", "/tmp/extracto_utf8.txt") != 0)
//     return 1;  // the 400 message has been written
//
// Threads: no state of its own; its messages go through mensajes, which a
// program calls from one thread (see mensajes.h).
#ifndef NOMINA_FILES_RECODIFICAR_H
#define NOMINA_FILES_RECODIFICAR_H

#include <string>

// Writes `origen` converted to UTF-8 into `destino` (created or truncated),
// then deletes `origen`. 0 on success. 1 after the 400 message "No fue
// posible cambiar la codificacion del archivo: ..." when iconv cannot be run
// or fails (the source stays; what iconv wrote stays in `destino`), and
// before anything is written when `destino` is empty or names the same file
// as `origen` (also spelt differently, or through a link); 1 after "No fue
// posible eliminar el archivo original: ..." when only the deletion fails.
// Any path, even one beginning with '-', reaches iconv as a file name.
int utf8_conver_archivo(std::string origen, std::string destino);

#endif  // NOMINA_FILES_RECODIFICAR_H
