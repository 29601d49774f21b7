// Conversion of an employee extract (one record of 123 '|'-terminated fields
// per line) into the XML document with one `empleado` element per record.
//
//   if (genera_xml("extracto.txt", "empleados.xml") == 0) ...  // written
//
// The extract is streamed: one line is held at a time, whatever its length.
// Values are copied byte for byte except for XML's own characters, which are
// written as entities ('&', '<', '>' everywhere, the apostrophe inside the
// single-quoted attributes).
#ifndef NOMINA_APP_GENERA_XML_H
#define NOMINA_APP_GENERA_XML_H

#include <string>

// Converts the extract at `origen` into the XML document at `destino`
// (truncated if it exists). Returns
//   0  the document was written completely; nothing is printed;
//   1  a file could not be opened: prints "ERROR: No existe el archivo de
//      origen." (no destination is created) or "ERROR: No fue posible crear
//      archivo de salida ";
//   2  reading the extract or writing the document failed after both were
//      open (a full disk, a failing close): prints an "ERROR: ..." line; the
//      document left behind is incomplete.
// Messages go to standard output, one flushed line each. When the extract
// holds bytes that are not valid UTF-8, one warning line goes to standard
// error and the document is written all the same.
int genera_xml(const std::string& origen, const std::string& destino);

#endif  // NOMINA_APP_GENERA_XML_H
